# A publisher profile: who ships Estrazia, and where its packages point.
# Copy it outside the repository, fill in your own values, and build with
#     make package PUBLISHER=path/to/your-profile.cmake
# (plain cmake: cmake -C path/to/your-profile.cmake ...). Every field is
# checked when the build is configured; a wrong one stops it, naming the field.

# Your name as people see it: in Windows' file properties and its list of
# installed apps, in the .deb's Maintainer field, in software centres.
set(ESTRAZIA_PUBLISHER_NAME "Giochi Esempio S.r.l." CACHE STRING "")
# Where users and package tools reach you.
set(ESTRAZIA_PUBLISHER_EMAIL "estrazia@esempio.it" CACHE STRING "")
# The application id: your domain reversed, then the program, letters, digits
# and _ only. Software centres and installed web apps know Estrazia by it:
# choose it once and keep it.
set(ESTRAZIA_APP_ID "it.esempio.Estrazia" CACHE STRING "")
# Your page about Estrazia, the page "Dona" opens, and the picture software
# centres show (leave it "" for none). https:// addresses only.
set(ESTRAZIA_HOMEPAGE_URL "https://www.esempio.it/estrazia/" CACHE STRING "")
set(ESTRAZIA_DONATION_URL "https://www.esempio.it/estrazia/dona" CACHE STRING "")
set(ESTRAZIA_SCREENSHOT_URL "https://www.esempio.it/estrazia/finestra.png" CACHE STRING "")
# The Microsoft Store: Package/Identity/Name and Package/Identity/Publisher as
# Partner Center shows them once the name is reserved (Product identity page).
set(ESTRAZIA_STORE_PACKAGE_NAME "12345GiochiEsempio.Estrazia" CACHE STRING "")
set(ESTRAZIA_STORE_PUBLISHER "CN=5E6A1B2C-3D4E-4F50-8A9B-0C1D2E3F4A5B" CACHE STRING "")
# The https:// folder where you put this version's setup, for winget to download it from.
set(ESTRAZIA_DOWNLOAD_URL "https://www.esempio.it/estrazia/scarica/1.0.0/" CACHE STRING "")
# The licence you give Estrazia under: Proprietary, or one of the SPDX ids
# MIT, BSD-3-Clause, Apache-2.0, MPL-2.0, GPL-2.0-or-later, GPL-3.0-only, GPL-3.0-or-later.
set(ESTRAZIA_LICENSE "Proprietary" CACHE STRING "")
# winget's package identifier, Publisher.Package: choose it once and keep it.
set(ESTRAZIA_WINGET_ID "GiochiEsempio.Estrazia" CACHE STRING "")
