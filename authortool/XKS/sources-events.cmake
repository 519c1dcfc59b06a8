# The handler vocabulary of the document format, its value and attribute
# records, the writer handler, the reader table and the parse and writer
# operations of an open document.
target_sources(kesto_XKS PRIVATE
  XKSValueRecords.cpp
  XKSWriterHandler.cpp
  JSXWriterHandler.cpp
  XKSReaderInterface.cpp
  VeldsparRecords.cpp
  VeldsparWriterHandler.cpp
  VeldsparReaderInterface.cpp
  XKSFileEvents.cpp)

# The handler that logs every call as text, which the format's tests and fuzz
# targets and the document's writer tests share: its two hundred operations
# compiled once instead of in every program using it.
kesto_test_support(kesto_XKS_handlerlog
  SOURCES tests/events/XKSHandlerLog.cpp
  DEPENDS kesto_XKS)

kesto_test(kesto_XKS_tests
  SOURCES
    tests/events/XKSHandlerRoundTripTest.cpp
    tests/events/XKSReaderRecipeTest.cpp
    tests/events/XKSDocumentFileTest.cpp
    tests/events/XKSVocabularyTest.cpp
    tests/events/XKSEventSeedsTest.cpp
    tests/events/JSXWriterHandlerTest.cpp
    tests/events/VeldsparTextFlowTest.cpp
  DEPENDS kesto_XKS kesto_XKS_testsupport kesto_XKS_handlerlog)
target_compile_definitions(kesto_XKS_tests PRIVATE
  KESTO_XKS_EVENT_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/events/corpus")

kesto_fuzzer(kesto_XKS_events_fuzzer
  SOURCES fuzz/events/XKSReaderFuzzer.cpp
  DEPENDS kesto_XKS kesto_XKS_handlerlog
  CORPUS fuzz/events/corpus)

# The folder and memory containers opened for reading with everything in
# them read: assets, reserved files and their trees, XML files.
kesto_fuzzer(kesto_XKS_container_fuzzer
  SOURCES fuzz/FuzzOpenContainer.cpp
  DEPENDS kesto_XKS kesto_XKS_handlerlog
  CORPUS fuzz/container-corpus)

# Text flows read through the reader entries into the text-flow writer.
kesto_fuzzer(kesto_XKS_veldspar_fuzzer
  SOURCES fuzz/events/VeldsparReaderFuzzer.cpp
  DEPENDS kesto_XKS
  CORPUS fuzz/events/veldspar-corpus)
