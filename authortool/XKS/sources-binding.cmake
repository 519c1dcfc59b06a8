# The tests, fuzz targets and benchmarks of the binding of the document
# folder to the model (authortool/XKSBinding), beside the format's own and
# sharing their corpora.
# The documents written and read back that the binding's tests and
# benchmarks share, and the canonical text of a drawing document that tests
# of every area compare documents by (it reads the application document's
# view settings too).
kesto_test_support(kesto_XKSBinding_testsupport
  SOURCES tests/binding/XKSBindingTestSupport.cpp tests/binding/XKSDocumentDump.cpp
  DEPENDS kesto_XKSBinding kesto_AppFramework)

kesto_test_sources(kesto_XKS_tests
  SOURCES
    tests/binding/ReaderEventsTest.cpp
    tests/binding/DocumentReadTest.cpp
    tests/binding/ReadCorpusTest.cpp
    tests/binding/TextAndSoundReadTest.cpp
    tests/binding/VeldsparReadTest.cpp
    tests/binding/ClipboardFragmentTest.cpp
    tests/binding/CompiledClipPasteTest.cpp
    tests/binding/PasteConflictTest.cpp
  DEPENDS kesto_XKSBinding kesto_FontManagement_testsupport kesto_XKS_testsupport kesto_XKSBinding_testsupport)
target_compile_definitions(kesto_XKS_tests PRIVATE
  KESTO_XKS_READ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/read-corpus")

# Documents held as packages in memory, read into a drawing document.
kesto_fuzzer(kesto_XKSBinding_read_fuzzer
  SOURCES fuzz/FuzzReadDocument.cpp
  DEPENDS kesto_XKSBinding kesto_XKSBinding_testsupport kesto_FontManagement_testsupport
  CORPUS fuzz/read-corpus)
if(TARGET kesto_XKSBinding_read_fuzzer)
  target_link_libraries(kesto_XKSBinding_read_fuzzer PRIVATE kesto_ObjectStore_docsupport)
endif()

kesto_benchmark(kesto_XKSBinding_read_bench
  SOURCES
    bench/ReadDocumentBench.cpp
  DEPENDS kesto_XKSBinding kesto_XKSBinding_testsupport)

kesto_benchmark(kesto_XKSBinding_paste_bench
  SOURCES
    bench/PasteBench.cpp
  DEPENDS kesto_XKSBinding kesto_XKSBinding_testsupport)

# Clipboard bytes pasted onto a keyframe of a document.
kesto_fuzzer(kesto_XKSBinding_paste_fuzzer DOCUMENT
  SOURCES fuzz/FuzzPasteClipboard.cpp
  DEPENDS kesto_XKSBinding kesto_XKSBinding_testsupport kesto_FontManagement_testsupport
  CORPUS fuzz/paste-corpus)
if(TARGET kesto_XKSBinding_paste_fuzzer)
  target_link_libraries(kesto_XKSBinding_paste_fuzzer PRIVATE kesto_ObjectStore_docsupport)
endif()

# The transfer data of a symbol update read into a document.
kesto_fuzzer(kesto_XKSBinding_paste_archive_fuzzer DOCUMENT
  SOURCES fuzz/FuzzPasteArchive.cpp
  DEPENDS kesto_XKSBinding kesto_XKSBinding_testsupport kesto_FontManagement_testsupport
  CORPUS fuzz/paste-archive-corpus)
if(TARGET kesto_XKSBinding_paste_archive_fuzzer)
  target_link_libraries(kesto_XKSBinding_paste_archive_fuzzer PRIVATE kesto_ObjectStore_docsupport)
endif()
