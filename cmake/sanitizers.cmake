# The sanitizer build: every target with ASan and UBSan, stopping at the first report.
if(SEGMENTS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
