# cmake -DDIR=<folder> -DFORBIDDEN=<top folders, ';'-separated> -P CheckIncludes.cmake
# Fails, naming each file and header, when a source under DIR includes a
# header from one of the FORBIDDEN top-level folders.
file(GLOB_RECURSE sources "${DIR}/*.h" "${DIR}/*.cpp")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    foreach(folder ${FORBIDDEN})
      if(line MATCHES "include[ \t]*[\"<](${folder}/[^\">]*)")
        file(RELATIVE_PATH name "${DIR}" "${source}")
        string(APPEND found "  ${name}: ${CMAKE_MATCH_1}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${DIR} includes what it must not know:\n${found}")
endif()
