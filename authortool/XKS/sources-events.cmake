# The handler vocabulary of the document format, its value and attribute
# records, the writer handler and the reader table.
target_sources(kesto_XKS PRIVATE
  XKSValueRecords.cpp
  XKSWriterHandler.cpp
  XKSReaderInterface.cpp)

# The parse and writer operations of an open document. They replace the
# operations that answer "unavailable"; the client's test of that answer must
# go when this is switched on.
option(KESTO_XKS_FILE_EVENTS "Open documents parse and write XML through the event code" OFF)
set(_xks_event_tests tests/events/XKSHandlerRoundTripTest.cpp tests/events/XKSReaderRecipeTest.cpp)
if(KESTO_XKS_FILE_EVENTS)
  target_sources(kesto_XKS PRIVATE XKSFileEvents.cpp)
  set(KESTO_XKS_HAS_EVENTS TRUE)
  list(APPEND _xks_event_tests tests/events/XKSDocumentFileTest.cpp tests/XKSTestSupport.cpp)
endif()

kesto_test(kesto_XKS_events_tests
  SOURCES ${_xks_event_tests}
  DEPENDS kesto_XKS)

kesto_fuzzer(kesto_XKS_events_fuzzer
  SOURCES fuzz/events/XKSReaderFuzzer.cpp
  DEPENDS kesto_XKS
  CORPUS fuzz/events/corpus)
