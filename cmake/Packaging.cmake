# SPDX-License-Identifier: GPL-3.0-or-later
# CPack: a Debian package on Linux, a ZIP on Windows, both of exactly what the install rules
# put under the prefix (the program, its desktop entry and icons; never tests or libraries).
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_CONTACT "Quillmere developers <quillmere@users.noreply.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop workbench for beautifying pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "图像美化 Quillmere sends a chosen picture to AI web services (style transfers, \
colourizing, dehazing, denoising, enlarging, handwriting removal, inpainting, recognition, \
text-to-image painting), removes its background, or runs local tools: compositing, batch PNG \
to JPEG, stitching, grid cutting, quarter turns and region screenshots.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmere)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # The compiler's runtime DLLs next to the program: a fresh Windows may lack them.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME quillmere-${PROJECT_VERSION}-windows-x64)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries the binary links, as dpkg-shlibdeps reads them from it; Qt's plugins
    # (xcb, ico, jpeg, TLS) ship in the same Debian packages as those libraries.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Needs dpkg-shlibdeps cannot see, since the binary does not link them: the buttons and
    # messages are Chinese (without a CJK font they are empty boxes), and QtKeychain loads
    # libsecret only at run time to reach the Secret Service where the keys are kept.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, libsecret-1-0")
    # The local cut-out's network is a package of its own (scripts/package-cutout-model): a
    # large download under another licence, which the rest of the program does without. So are
    # the enlarging networks (scripts/package-enlarge-model); without them 无损放大 offers Lanczos.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "quillmere-cutout-model, quillmere-enlarge-model")
endif()

include(CPack)
