# The handler vocabulary of the document format, its value and attribute
# records, the writer handler and the reader table.
target_sources(kesto_XKS PRIVATE
  XKSValueRecords.cpp
  XKSWriterHandler.cpp
  XKSReaderInterface.cpp)

kesto_test(kesto_XKS_events_tests
  SOURCES tests/events/XKSHandlerRoundTripTest.cpp tests/events/XKSReaderRecipeTest.cpp
  DEPENDS kesto_XKS)

kesto_fuzzer(kesto_XKS_events_fuzzer
  SOURCES fuzz/events/XKSReaderFuzzer.cpp
  DEPENDS kesto_XKS
  CORPUS fuzz/events/corpus)
