# Writes the files of the sample installation that the installation tools
# repair, clear or remove, some of them read-only (a read-only file is one
# without write permission on the host). Run with -DROOT=<sample drive_c>
# -DSOURCE=<this folder>.
function(put path text read_only)
  set(file "${ROOT}/${path}")
  if(EXISTS "${file}")
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(REMOVE "${file}")
  endif()
  file(WRITE "${file}" "${text}")
  if(read_only)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  endif()
endfunction()

# The installer's folders, with read-only files in them and below them.
put("windows/Installer/vorna2.msi" "sample installer database\n" TRUE)
put("windows/Installer/{6F1C2A3B-0D4E-4F5A-9B8C-7D6E5F4A3B2C}/setup.ini" "[Startup]\nProduct=Vorna2\n" TRUE)
put("windows/temp/~vorna2.tmp" "left by a set-up\n" TRUE)
put("windows/temp/_istmp1.dir/_setup.dll.tmp" "left by a set-up\n" TRUE)
put("windows/temp/notes.txt" "a writable file\n" FALSE)
# The product folders: read-only data, and the web services' folder that
# the repair program treats under each product's LOCAL_ROOT.
put("Program Files/Dalvigne Multimédia/Vorna2/DATA/install/tag.cat" "read-only data\n" TRUE)
put("Program Files/Dalvigne Multimédia/Vorna2/gsoap/gsoap.ini" "[gsoap]\n" TRUE)
put("Program Files/Fichiers communs/Brevanix/DATA/install/shared.cat" "read-only data\n" TRUE)
# The translation product and its configuration.
file(READ "${SOURCE}/Parlova.xml" parlova)
put("Program Files/Brevanix/Parlova/Parlova.xml" "${parlova}" FALSE)
put("Program Files/Brevanix/Parlova/Data/lexique.dat" "read-only data\n" TRUE)
