# Sanitizers.cmake - the sanitizer build option: VOQ_SANITIZE=ON (or address) builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, VOQ_SANITIZE=thread with ThreadSanitizer, OFF without.
set(VOQ_SANITIZE OFF CACHE STRING "Sanitizers: OFF, ON or address (AddressSanitizer + UndefinedBehaviorSanitizer), thread (ThreadSanitizer)")
set_property(CACHE VOQ_SANITIZE PROPERTY STRINGS OFF ON address thread)

string(TOLOWER "${VOQ_SANITIZE}" voq_sanitize_value)
if(voq_sanitize_value STREQUAL "thread")
  set(VOQ_SANITIZER thread)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(voq_sanitize_value MATCHES "^(on|address|yes|true|1)$")
  set(VOQ_SANITIZER address)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(voq_sanitize_value MATCHES "^(off|no|false|0|)$")
  set(VOQ_SANITIZER "")
else()
  message(FATAL_ERROR "VOQ_SANITIZE is OFF, ON, address or thread, not '${VOQ_SANITIZE}'")
endif()
