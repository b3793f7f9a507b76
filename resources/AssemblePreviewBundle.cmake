# Assembles the page resources in DESTINATION: our files from SOURCE, then the LINKS that
# LINKS_FILE sets, "entry=target" pairs made symbolic links to Debian's files. Run as a script (cmake -P) by the
# build and by the install step. Nothing is removed through a link: old links are replaced as links.
cmake_minimum_required(VERSION 3.25)

include("${LINKS_FILE}")
file(MAKE_DIRECTORY "${DESTINATION}")
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
foreach(pair IN LISTS LINKS)
  string(FIND "${pair}" "=" split)
  string(SUBSTRING "${pair}" 0 ${split} entry)
  math(EXPR after "${split} + 1")
  string(SUBSTRING "${pair}" ${after} -1 target)
  get_filename_component(folder "${DESTINATION}/${entry}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(IS_SYMLINK "${DESTINATION}/${entry}")
    file(REMOVE "${DESTINATION}/${entry}")
  endif()
  file(CREATE_LINK "${target}" "${DESTINATION}/${entry}" SYMBOLIC)
endforeach()
