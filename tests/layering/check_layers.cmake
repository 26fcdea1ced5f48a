# cmake -DROOT=<source tree> -P check_layers.cmake
# Fails, naming each file and header, when a folder of ROOT includes a header
# from a folder its row below does not list. Folders absent from ROOT are
# skipped; a folder of ROOT or of the table counts as a layer when included.
cmake_minimum_required(VERSION 3.25)

# Each layer and what it may include besides itself, lowest first: a row
# names only rows before it, so no folder includes one above it. wizard/ may include about/: the wizard opens
# the about box (FormAPropos); the about box knows nothing of the wizard.
set(layer_platform "")
set(layer_text "")
set(layer_link platform)
set(layer_update platform link)
# The service tools (--info, the history, a batch) drive the engine without a window.
set(layer_service platform text link update)
# The receipts' server: the outbox the service tools fill, sent to PostgreSQL.
set(layer_receipts platform text link update service)
set(layer_forms platform text)
set(layer_about platform text forms)
set(layer_wizard platform text link update forms about)
set(layer_app platform text link update service receipts forms about wizard)
# The simulated device, the test doubles and the tools built on the program.
set(layer_simulator platform link)
set(layer_testkit platform text link update forms about wizard service receipts app simulator)
set(layer_soak platform text link update forms about wizard service receipts app simulator testkit)
set(layer_bench platform text link update forms about wizard service receipts app simulator testkit)
set(layer_fuzz platform text link update forms about wizard service receipts app simulator testkit)
set(layers platform text link update service receipts forms about wizard app simulator testkit soak
           bench fuzz)

set(found "")
foreach(layer ${layers})
  file(GLOB_RECURSE sources "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
    foreach(line ${lines})
      string(REGEX MATCH "[\"<](([^/\">]+)/[^\">]*)" _ "${line}")
      set(header "${CMAKE_MATCH_1}")
      set(folder "${CMAKE_MATCH_2}")
      if(folder STREQUAL layer OR NOT (folder IN_LIST layers OR IS_DIRECTORY "${ROOT}/${folder}"))
        continue()
      endif()
      if(NOT folder IN_LIST layer_${layer})
        file(RELATIVE_PATH name "${ROOT}" "${source}")
        string(APPEND found "  ${name}: ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes from a layer above, or beside, the includer:\n${found}")
endif()
