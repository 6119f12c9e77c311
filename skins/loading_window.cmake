# The loading window's pictures, under the names the window reads from the skin folder:
# loading/loading.gif (its animation, twelve 232 x 58 frames cut from one rendered strip and
# assembled with ImageMagick), logo/logo_loading.png and img_sys_close.png (its close button, four
# 24 x 24 states). Included by skins/CMakeLists.txt, after VQ_SKIN_DIR is set.
find_program(VQ_CONVERT convert)
if(NOT VQ_CONVERT)
  message(FATAL_ERROR "convert (imagemagick) is needed to build loading/loading.gif: run tools/setup-debian.sh")
endif()
file(MAKE_DIRECTORY ${VQ_SKIN_DIR}/loading ${VQ_SKIN_DIR}/logo)
set(vq_loading_strip ${CMAKE_CURRENT_BINARY_DIR}/loading_frames.png)
vq_render_svg(${vq_loading_strip} ${CMAKE_CURRENT_SOURCE_DIR}/theme1/loading_frames.svg 2784 58)
# Frames flattened on white, then white made transparent: the GIF's one-bit transparency keeps
# the soft bead edges over the window's white panel.
add_custom_command(
  OUTPUT ${VQ_SKIN_DIR}/loading/loading.gif
  COMMAND ${VQ_CONVERT} ${vq_loading_strip} -crop 232x58 +repage -background white -alpha remove
          -transparent white -set delay 4 -set dispose background -loop 0 ${VQ_SKIN_DIR}/loading/loading.gif
  DEPENDS ${vq_loading_strip}
  COMMENT "Assembling loading/loading.gif"
  VERBATIM)
vq_render_svg(${VQ_SKIN_DIR}/logo/logo_loading.png ${CMAKE_CURRENT_SOURCE_DIR}/theme1/logo_loading.svg 150 36)
vq_render_svg(${VQ_SKIN_DIR}/img_sys_close.png ${CMAKE_CURRENT_SOURCE_DIR}/theme1/img_sys_close.svg 96 24)
add_custom_target(vq_loading_skins ALL
                  DEPENDS ${VQ_SKIN_DIR}/loading/loading.gif ${VQ_SKIN_DIR}/logo/logo_loading.png
                          ${VQ_SKIN_DIR}/img_sys_close.png)
install(FILES ${VQ_SKIN_DIR}/loading/loading.gif DESTINATION ${VQ_INSTALL_PROGRAM_DIR}/skins/theme1/loading)
install(FILES ${VQ_SKIN_DIR}/logo/logo_loading.png DESTINATION ${VQ_INSTALL_PROGRAM_DIR}/skins/theme1/logo)
install(FILES ${VQ_SKIN_DIR}/img_sys_close.png DESTINATION ${VQ_INSTALL_PROGRAM_DIR}/skins/theme1)
