# The publisher profile make test packs with: a name with an accent, & and ',
# which the version resources, the setup and the metainfo each escape their
# own way, and a homepage with $INSTDIR in it, which the setup must not expand.
set(ESTRAZIA_PUBLISHER_NAME "Società Giochi & Figli dell'Esempio" CACHE STRING "")
set(ESTRAZIA_PUBLISHER_EMAIL "estrazia@esempio.it" CACHE STRING "")
set(ESTRAZIA_APP_ID "it.esempio.Estrazia" CACHE STRING "")
set(ESTRAZIA_HOMEPAGE_URL "https://www.esempio.it/estrazia/$INSTDIR/" CACHE STRING "")
set(ESTRAZIA_DONATION_URL "https://www.esempio.it/estrazia/dona?da=estrazia&importo=5" CACHE STRING "")
set(ESTRAZIA_SCREENSHOT_URL "https://www.esempio.it/estrazia/finestra.png" CACHE STRING "")
# The Store's publisher with & and an accent, which the package manifest must
# escape; a licence with its own text in the .deb's copyright file.
set(ESTRAZIA_STORE_PACKAGE_NAME "12345SocietaGiochi.Estrazia" CACHE STRING "")
set(ESTRAZIA_STORE_PUBLISHER "CN=Società Giochi & Figli" CACHE STRING "")
set(ESTRAZIA_DOWNLOAD_URL "https://www.esempio.it/estrazia/scarica/1.0.0/" CACHE STRING "")
set(ESTRAZIA_LICENSE "MIT" CACHE STRING "")
set(ESTRAZIA_WINGET_ID "SocietaGiochi.Estrazia" CACHE STRING "")
