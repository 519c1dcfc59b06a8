# The handler vocabulary of the document format, its value and attribute
# records, the writer handler, the reader table and the parse and writer
# operations of an open document.
target_sources(kesto_XKS PRIVATE
  XKSValueRecords.cpp
  XKSWriterHandler.cpp
  XKSReaderInterface.cpp
  XKSFileEvents.cpp)

kesto_test(kesto_XKS_events_tests
  SOURCES
    tests/events/XKSHandlerRoundTripTest.cpp
    tests/events/XKSReaderRecipeTest.cpp
    tests/events/XKSDocumentFileTest.cpp
    tests/XKSTestSupport.cpp
  DEPENDS kesto_XKS)

kesto_fuzzer(kesto_XKS_events_fuzzer
  SOURCES fuzz/events/XKSReaderFuzzer.cpp
  DEPENDS kesto_XKS
  CORPUS fuzz/events/corpus)
