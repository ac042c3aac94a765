# Art.cmake - build rules for the art sources under Resources/art (see its README): each description
# becomes one artgen run whose outputs land in the build tree's Resources/. artgen writes a dependency
# file naming every source and font it read, so editing one SVG repaints only the sheets that use it.
set(VOQ_ART_OUT "${CMAKE_BINARY_DIR}/Resources")

# The outputs of every description, for the voq_art target.
define_property(GLOBAL PROPERTY VOQ_ART_OUTPUTS BRIEF_DOCS "art outputs" FULL_DOCS "art outputs")

function(_voq_art_run kind json outputs)
  get_filename_component(stem "${json}" NAME_WE)
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${kind}_${stem}.d")
  list(GET outputs 0 first)
  add_custom_command(OUTPUT ${outputs}
    COMMAND artgen ${kind} "${json}" --art "${VOQ_ART_SOURCE}" --out "${VOQ_ART_OUT}" --depfile "${depfile}"
    DEPENDS "${json}" artgen
    DEPFILE "${depfile}"
    COMMENT "Painting ${kind} ${stem}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VOQ_ART_OUTPUTS ${outputs})
  # The output names come from the description, so a changed description reconfigures.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json}")
endfunction()

# voq_art_sheet(JSON): a sprite sheet, "<sheet>.plist" and "<sheet>.png".
function(voq_art_sheet json)
  file(READ "${json}" content)
  string(JSON sheet ERROR_VARIABLE err GET "${content}" sheet)
  if(err)
    message(FATAL_ERROR "${json}: no \"sheet\" (${err})")
  endif()
  _voq_art_run(sheet "${json}" "${VOQ_ART_OUT}/${sheet}.plist;${VOQ_ART_OUT}/${sheet}.png")
endfunction()

# voq_art_images(JSON): every picture named under "images".
function(voq_art_images json)
  file(READ "${json}" content)
  string(JSON count ERROR_VARIABLE err LENGTH "${content}" images)
  if(err OR count EQUAL 0)
    message(FATAL_ERROR "${json}: no \"images\" (${err})")
  endif()
  math(EXPR last "${count} - 1")
  set(outputs "")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${content}" images ${i})
    list(APPEND outputs "${VOQ_ART_OUT}/${name}")
  endforeach()
  _voq_art_run(images "${json}" "${outputs}")
endfunction()

# voq_art_sounds(JSON): every sound named under "sounds". A name ending in .mp3 is encoded to real MP3
# by Debian's lame; without lame it holds the WAV itself (SDL2_mixer tells the two apart by content).
find_program(VOQ_LAME lame)
if(NOT VOQ_LAME)
  message(WARNING "lame not found: the .mp3 sounds are stored as WAV under their names")
endif()
function(voq_art_sounds json)
  file(READ "${json}" content)
  string(JSON count ERROR_VARIABLE err LENGTH "${content}" sounds)
  if(err OR count EQUAL 0)
    message(FATAL_ERROR "${json}: no \"sounds\" (${err})")
  endif()
  get_filename_component(stem "${json}" NAME_WE)
  set(wav_dir "${CMAKE_CURRENT_BINARY_DIR}/sounds_${stem}")
  math(EXPR last "${count} - 1")
  set(outputs "")
  set(encode "")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${content}" sounds ${i})
    list(APPEND outputs "${VOQ_ART_OUT}/${name}")
    if(VOQ_LAME AND name MATCHES "\\.mp3$")
      get_filename_component(dir "${VOQ_ART_OUT}/${name}" DIRECTORY)
      list(APPEND encode COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
        COMMAND "${VOQ_LAME}" --quiet --noreplaygain -V 4 "${wav_dir}/${name}.wav" "${VOQ_ART_OUT}/${name}")
    endif()
  endforeach()
  set(wav_option "")
  if(VOQ_LAME)
    set(wav_option --mp3-wav-dir "${wav_dir}")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND soundgen "${json}" --out "${VOQ_ART_OUT}" ${wav_option}
    ${encode}
    DEPENDS "${json}" soundgen
    COMMENT "Synthesising sounds ${stem}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VOQ_ART_OUTPUTS ${outputs})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json}")
endfunction()

# voq_art_fonts(JSON): a description with "fonts" paints bitmap fonts (each .fnt and its page .png);
# one with "truetype" copies Debian's fonts into the build under the game's names.
function(voq_art_fonts json)
  file(READ "${json}" content)
  string(JSON count ERROR_VARIABLE err LENGTH "${content}" fonts)
  if(NOT err AND count GREATER 0)
    math(EXPR last "${count} - 1")
    set(outputs "")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${content}" fonts ${i})
      string(REGEX REPLACE "\\.fnt$" ".png" page "${name}")
      list(APPEND outputs "${VOQ_ART_OUT}/${name}" "${VOQ_ART_OUT}/${page}")
    endforeach()
    _voq_art_run(fonts "${json}" "${outputs}")
    return()
  endif()
  string(JSON count ERROR_VARIABLE err LENGTH "${content}" truetype)
  if(err OR count EQUAL 0)
    message(FATAL_ERROR "${json}: neither \"fonts\" nor \"truetype\" (${err})")
  endif()
  math(EXPR last "${count} - 1")
  set(outputs "")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${content}" truetype ${i})
    string(JSON source GET "${content}" truetype "${name}")
    if(NOT IS_ABSOLUTE "${source}")
      set(source "/usr/share/fonts/truetype/${source}")
    endif()
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "${json}: ${source} is missing (see scripts/packages.txt)")
    endif()
    get_filename_component(dir "${VOQ_ART_OUT}/${name}" DIRECTORY)
    add_custom_command(OUTPUT "${VOQ_ART_OUT}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${VOQ_ART_OUT}/${name}"
      DEPENDS "${source}" "${json}"
      COMMENT "Font ${name}"
      VERBATIM)
    list(APPEND outputs "${VOQ_ART_OUT}/${name}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VOQ_ART_OUTPUTS ${outputs})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${json}")
endfunction()
