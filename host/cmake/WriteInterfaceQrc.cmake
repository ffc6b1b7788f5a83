# Lists every file of the interface build output in a Qt resource file under /interface.
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(content "<RCC>\n  <qresource prefix=\"/interface\">\n")
foreach(f IN LISTS files)
  string(APPEND content "    <file alias=\"${f}\">${DIST}/${f}</file>\n")
endforeach()
string(APPEND content "  </qresource>\n</RCC>\n")
file(WRITE ${OUTPUT} "${content}")
