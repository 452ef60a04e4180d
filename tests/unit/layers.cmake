# The layers as the build enforces them: a file of a layer finds the headers of the layers
# its target uses and no others. Each case compiles one include with the include folders
# a layer's own files are built with; "sees" must compile, "blind" must fail to find it.
set(layer_cases
  "base blind toolkit/TForm.h"
  "jpeg blind toolkit/TJPEGImage.h"
  "metafile blind base/Exception.h"
  "metafile blind richtext/RtfReader.h"
  "richtext sees metafile/MetafileRenderer.h"
  "richtext blind toolkit/TRichEdit.h"
  "platform blind toolkit/TForm.h"
  "platform blind richtext/RtfReader.h"
  "reading sees richtext/BlockCuts.h"
  "reading blind toolkit/TRichEdit.h"
  "reading blind platform/X11Window.h"
  "reading blind viewer/FindField.h"
  "toolkit sees platform/X11Window.h"
  "toolkit sees reading/ShownDocument.h"
  "toolkit blind richtext/DocumentLoader.h"
  "toolkit blind viewer/FindField.h"
  "toolkit blind course/Catalogue.h"
  "course sees base/FilePath.h"
  "course blind toolkit/Application.h"
  "course_search sees reading/TextMatch.h"
  "course_search blind toolkit/TForm.h"
  "course_search blind viewer/Unit1.h"
  "course_search blind search_window/SearchForm.h"
  "search_window sees course_search/CourseSearch.h"
  "search_window blind viewer/Unit1.h"
  "search_window blind main_window/Main.h"
  "main_window sees search_window/SearchForm.h"
  "viewer sees reading/DocumentSearch.h"
  "viewer blind platform/X11Window.h"
  "viewer blind about/Unit2.h"
  "viewer blind main_window/Main.h"
  "about blind viewer/Unit1.h"
  "main_window sees viewer/Unit1.h"
  "main_window blind shell/Startup.h"
  "shell sees main_window/Main.h")
foreach(case ${layer_cases})
  string(REPLACE " " ";" case ${case})
  list(GET case 0 layer)
  list(GET case 1 expect)
  list(GET case 2 header)
  string(REPLACE "/" "_" id ${header})
  set(test layers_${layer}_${expect}_${id})
  add_test(NAME ${test}
    COMMAND ${CMAKE_CXX_COMPILER} -fsyntax-only -std=gnu++17 -fPIC
            "-DPROBE_HEADER=\"${header}\""
            "-I$<JOIN:$<TARGET_PROPERTY:labdesk_${layer},INCLUDE_DIRECTORIES>,;-I>"
            ${CMAKE_CURRENT_LIST_DIR}/LayerProbe.cpp
    COMMAND_EXPAND_LISTS)
  set_tests_properties(${test} PROPERTIES LABELS unit)
  if(expect STREQUAL "blind")
    set_tests_properties(${test} PROPERTIES
      # GCC's words, then clang's.
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory;'${header}' file not found")
  endif()
endforeach()

# The layer table of the architecture notes is the build's own.
add_test(NAME layers_table_matches_build
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/layers.sh --check ${CMAKE_BINARY_DIR}
             ${CMAKE_SOURCE_DIR}/docs/architecture.md ${CMAKE_SOURCE_DIR}/README.md)
set_tests_properties(layers_table_matches_build PROPERTIES LABELS unit)
