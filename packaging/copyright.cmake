# The package's copyright file, in Debian's machine-readable form, made
# from the project's LICENSE and the font picture's licence as
# data/FONT-LICENSE.md quotes it, so that neither text is kept twice.

# text as the body of a field: each line indented by one space, and an
# empty line written as " .".
function(ZorvikFieldBody text out)
  string(STRIP "${text}" text)
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")  # two empty lines in a row
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The quoted licence of data/FONT-LICENSE.md: its copyright lines and its
# licence text, between "Copyright: " and "License: <name>" and after it.
function(ZorvikFontLicence copyright_out name_out text_out)
  file(READ ${PROJECT_SOURCE_DIR}/data/FONT-LICENSE.md markdown)
  if(NOT markdown MATCHES "\nCopyright: ([^`]*)\nLicense: ([^\n]*)\n([^`]*)\n```")
    message(FATAL_ERROR "data/FONT-LICENSE.md quotes no licence in the form Debian ships it")
  endif()
  set(${copyright_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${name_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${text_out} "${CMAKE_MATCH_3}" PARENT_SCOPE)
endfunction()

function(ZorvikWriteCopyright path)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  # The first line names the licence, the third holds our copyright line.
  if(NOT licence MATCHES "^[^\n]*\n\n(Copyright \\(c\\) [^\n]*)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE does not start with its name and a copyright line")
  endif()
  set(our_copyright_line "${CMAKE_MATCH_1}")
  ZorvikFieldBody("${CMAKE_MATCH_2}" our_text)
  string(REGEX REPLACE "^Copyright \\(c\\) " "" our_copyright "${our_copyright_line}")
  ZorvikFontLicence(font_copyright font_licence font_text)
  ZorvikFieldBody("${font_copyright}" font_copyright)
  ZorvikFieldBody("${font_text}" font_text)
  file(WRITE ${path} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Zorvik Mind
Upstream-Contact: ${ZORVIK_MAINTAINER}

Files: *
Copyright: ${our_copyright}
License: ${ZORVIK_LICENSE_SPDX}
${our_text}

Files: data/14P_Copperplate_Blue.png
Copyright:${font_copyright}
License: ${font_licence}
${font_text}
")
endfunction()
