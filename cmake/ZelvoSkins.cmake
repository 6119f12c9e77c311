# Skin images for Zelvo programs: the toolkit draws PNG files found in skins/theme1/ next to the
# program. Keep the pictures as SVG sources and render them at build time:
#
#   zelvo_render_svg(<output.png> <input.svg> <width> <height>)
#
# renders <input.svg> to an 8-bit RGBA PNG of the given size with rsvg-convert (Debian's
# librsvg2-bin). A button's picture holds its four state slices side by side (normal, hover,
# pressed, disabled), so draw it four buttons wide.

find_program(ZELVO_RSVG_CONVERT rsvg-convert)

function(zelvo_render_svg output input width height)
  if(NOT ZELVO_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (librsvg2-bin) is needed to render ${input}")
  endif()
  get_filename_component(input "${input}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${ZELVO_RSVG_CONVERT} --width ${width} --height ${height} --format png --output ${output} ${input}
    DEPENDS ${input}
    COMMENT "Rendering ${input}"
    VERBATIM)
endfunction()
