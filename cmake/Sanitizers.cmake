# DC_SANITIZE=ON builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer; the first report stops the process so a test cannot pass over it.
option(DC_SANITIZE "Build with ASan + UBSan (leak detection on)" OFF)
if(DC_SANITIZE)
  set(_dc_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_dc_san})
  add_link_options(${_dc_san})
endif()
