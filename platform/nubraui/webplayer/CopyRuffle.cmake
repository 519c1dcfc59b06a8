# Copies Ruffle's scripts, its WebAssembly modules and its licences from
# SOURCE into DESTINATION (files that did not change are left).
file(GLOB files "${SOURCE}/*.js" "${SOURCE}/*.wasm" "${SOURCE}/LICENSE*" "${SOURCE}/package.json")
if(files)
  file(MAKE_DIRECTORY "${DESTINATION}")
  file(COPY ${files} DESTINATION "${DESTINATION}")
endif()
