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
