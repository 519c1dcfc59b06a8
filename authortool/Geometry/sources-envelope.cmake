# Envelopes: artwork bent through a boundary of cubic sides.
target_sources(kesto_Geometry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Envelope.cpp
)

kesto_test_sources(kesto_Geometry_tests
  SOURCES
    tests/EnvelopeTests.cpp
  DEPENDS kesto_Geometry kesto_Geometry_testsupport
)
