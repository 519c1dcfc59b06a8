# Checks the build step that reads the player's package root from the
# player class library: a library whose catalog defines
# "acme.display:MovieClip" gives "acme"; no library, a library without the
# class and a file that is no archive keep our own root.
#   cmake -DSCRIPT=<PlayerPackageRoot.cmake> -DWORK=<scratch folder> -P PlayerPackageRootTest.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/with" "${WORK}/without")
file(WRITE "${WORK}/with/catalog.xml"
  "<swc><libraries><library path=\"library.swf\"><script name=\"acme/display/MovieClip\">"
  "<def id=\"acme.display:MovieClip\"/></script></library></libraries></swc>")
file(WRITE "${WORK}/with/library.swf" "FWS")
file(WRITE "${WORK}/without/catalog.xml" "<swc><def id=\"acme.geom:Point\"/></swc>")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${WORK}/with.swc" --format=zip catalog.xml library.swf
  WORKING_DIRECTORY "${WORK}/with")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${WORK}/without.swc" --format=zip catalog.xml
  WORKING_DIRECTORY "${WORK}/without")
file(WRITE "${WORK}/broken.swc" "not an archive")

function(expect library root)
  set(out "${WORK}/root.cpp")
  file(REMOVE "${out}")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DLIBRARY=${library}" "-DOUTPUT=${out}" -P "${SCRIPT}"
    RESULT_VARIABLE result ERROR_QUIET)
  file(READ "${out}" text)
  if(NOT text MATCHES "kRuntimePackageRoot = u\"${root}\";")
    message(FATAL_ERROR "${library}: expected the root ${root}, the step wrote:\n${text}")
  endif()
endfunction()

expect("${WORK}/with.swc" "acme")
expect("${WORK}/without.swc" "kesto")
expect("${WORK}/missing.swc" "kesto")
expect("${WORK}/broken.swc" "kesto")
file(REMOVE_RECURSE "${WORK}")
