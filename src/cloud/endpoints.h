// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every service path of the AI platform, after bdhost, in one place: the catalogue's rows, the
// services' limits and the features that send requests all name them from here.
namespace qm::platform {

// The one-picture services of the effect family.
inline constexpr char kColourizePath[] = "/rest/2.0/image-process/v1/colourize";
inline constexpr char kStyleTransferPath[] = "/rest/2.0/image-process/v1/style_trans";
inline constexpr char kSelfieAnimePath[] = "/rest/2.0/image-process/v1/selfie_anime";
inline constexpr char kDehazePath[] = "/rest/2.0/image-process/v1/dehaze";
inline constexpr char kStretchRestorePath[] = "/rest/2.0/image-process/v1/stretch_restore";
inline constexpr char kQualityEnhancePath[] = "/rest/2.0/image-process/v1/image_quality_enhance";
inline constexpr char kDefinitionEnhancePath[] =
    "/rest/2.0/image-process/v1/image_definition_enhance";
inline constexpr char kColourEnhancePath[] = "/rest/2.0/image-process/v1/color_enhance";
inline constexpr char kDocRepairPath[] = "/rest/2.0/image-process/v1/doc_repair";
// The effects with steps of their own.
inline constexpr char kDenoisePath[] = "/rest/2.0/image-process/v1/denoise";
inline constexpr char kCustomStylePath[] = "/rest/2.0/image-process/v1/customize_stylization";
inline constexpr char kInpaintingPath[] = "/rest/2.0/image-process/v1/inpainting";
inline constexpr char kRemoveHandwritingPath[] = "/rest/2.0/ocr/v1/remove_handwriting";
// Recognition.
inline constexpr char kAnimalPath[] = "/rest/2.0/image-classify/v1/animal";
inline constexpr char kPlantPath[] = "/rest/2.0/image-classify/v1/plant";
// The text-to-image task protocol's two forms: submit, then fetch.
inline constexpr char kSubmitPath[] = "/rpc/2.0/ernievilg/v1/txt2img";
inline constexpr char kFetchPath[] = "/rpc/2.0/ernievilg/v1/getImg";
inline constexpr char kSubmitPathAdv[] = "/rpc/2.0/ernievilg/v1/txt2imgv2";
inline constexpr char kFetchPathAdv[] = "/rpc/2.0/ernievilg/v1/getImgv2";

} // namespace qm::platform
