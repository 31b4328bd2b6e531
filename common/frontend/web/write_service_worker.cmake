# Writes the site's service worker (site/sw.js.in) with the list of the site's files and a version
# made from their contents, so that every new build of the site is a new version to keep.
#   cmake -DSITE=dir -DFILES=a;b;... -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -P write_service_worker.cmake
set(digests "")
set(quoted "")
foreach(file ${FILES})
  file(MD5 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "\"${file}\"")
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_FILES "${quoted}")
configure_file(${TEMPLATE} ${OUTPUT}.new @ONLY)
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
