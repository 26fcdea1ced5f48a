# Turns the two Intel HEX firmware images into one C++ table of image rows:
# the rows of image A, a NUL row, the rows of image B, a NUL row.
# Run as a script, so a cross-build needs no tool of its own:
#   cmake -DIMAGE_A=a.hex -DIMAGE_B=b.hex -DOUTPUT=firmware_images.cpp -P FirmwareTable.cmake

foreach(var IMAGE_A IMAGE_B OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FirmwareTable: ${var} is not set")
  endif()
endforeach()

# Appends the records of one image to `rows`, counts them in `count`, and
# gives in `digest` the SHA-256 of the records one a line (each ended by a
# line feed): the name every receipt gives the image, checked at start-up.
function(read_image path rows count digest)
  # Without NO_HEX_CONVERSION, file(STRINGS) would decode the records to binary.
  file(STRINGS "${path}" lines NO_HEX_CONVERSION)
  set(text "")
  set(records "")
  set(n 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    # A row (kImageRowSize, 55 bytes) holds at most 54 characters and its NUL;
    # the wizard decodes only upper-case hex, so anything else would be
    # programmed wrongly.
    string(LENGTH "${line}" length)
    if(length GREATER 54 OR NOT line MATCHES "^:[0-9A-F]+$")
      message(FATAL_ERROR "${path}: not an upper-case Intel HEX record of at most 54 characters: ${line}")
    endif()
    string(APPEND text "    \"${line}\",\n")
    string(APPEND records "${line}\n")
    math(EXPR n "${n} + 1")
  endforeach()
  if(n EQUAL 0)
    message(FATAL_ERROR "${path}: no records")
  endif()
  set(${rows} "${text}" PARENT_SCOPE)
  set(${count} ${n} PARENT_SCOPE)
  string(SHA256 hash "${records}")
  set(${digest} ${hash} PARENT_SCOPE)
endfunction()

read_image("${IMAGE_A}" rows_a count_a digest_a)
read_image("${IMAGE_B}" rows_b count_b digest_b)
math(EXPR start_b "${count_a} + 1")

file(WRITE "${OUTPUT}.tmp" "// Generated from the firmware images by cmake/FirmwareTable.cmake; do not edit.
#include \"update/firmware_images.h\"

const ImageRow FirmwareRows[] = {
${rows_a}    \"\",
${rows_b}    \"\",
};

const ImageRow* const FirmwareImageA = FirmwareRows;
const ImageRow* const FirmwareImageB = FirmwareRows + ${start_b};

const char FirmwareSha256A[] = \"${digest_a}\";
const char FirmwareSha256B[] = \"${digest_b}\";
")
# Rewriting only on change keeps an unchanged table from being recompiled.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
