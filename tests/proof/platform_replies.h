// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/fake_platform.h"

#include <QByteArray>
#include <QString>

namespace qm::test {

// The platform's paths, as the services answer on them.
inline const QByteArray kToken = "/oauth/2.0/token";
inline const QByteArray kColourize = "/rest/2.0/image-process/v1/colourize";
inline const QByteArray kDehaze = "/rest/2.0/image-process/v1/dehaze";
inline const QByteArray kInpainting = "/rest/2.0/image-process/v1/inpainting";
inline const QByteArray kAnimal = "/rest/2.0/image-classify/v1/animal";
inline const QByteArray kSubmit = "/rpc/2.0/ernievilg/v1/txt2img";
inline const QByteArray kFetch = "/rpc/2.0/ernievilg/v1/getImg";
inline const QByteArray kSubmitAdv = "/rpc/2.0/ernievilg/v1/txt2imgv2";
inline const QByteArray kFetchAdv = "/rpc/2.0/ernievilg/v1/getImgv2";
inline const QByteArray kRemoveBg = "/v1.0/removebg";
inline const QByteArray kPlatformPaths[] = {kToken,    kColourize, kDehaze, kInpainting,
                                            kAnimal,   kSubmit,    kFetch,  kSubmitAdv,
                                            kFetchAdv, kRemoveBg};

inline const QByteArray kResult("\x89PNG\r\n\x1a\n result \x00\xff", 19);
inline const QString kPaintAddress = QStringLiteral("http://127.0.0.1/painted.png");
inline const QString kPaintAddressAdv = QStringLiteral("http://127.0.0.1/painted-adv.png");

// The healthy platform: every path answers as the services do on a good day.
inline ScriptedReply healthyReply(const QByteArray& path)
{
    if (path == kToken) {
        return ScriptedReply::json(R"({"access_token": "24.proof.token", "expires_in": 2592000})");
    }
    if (path == kColourize || path == kDehaze || path == kInpainting) {
        return ScriptedReply::json("{\"log_id\": 1, \"image\": \"" + kResult.toBase64() + "\"}");
    }
    if (path == kAnimal) {
        return ScriptedReply::json(
            R"({"log_id": 2, "result": [{"score": "0.9", "name": "猫"},{"score": "0.1", "name": "狗"}]})");
    }
    if (path == kSubmit) {
        return ScriptedReply::json(R"({"log_id": 3, "data": {"taskId": 4242}})");
    }
    if (path == kFetch) {
        return ScriptedReply::json("{\"data\": {\"img\": \"" + kPaintAddress.toUtf8() +
                                   "\", \"imgUrls\": [\"http://127.0.0.1/1.png\", "
                                   "{\"image\": \"http://127.0.0.1/2.png\"}]}}");
    }
    if (path == kSubmitAdv) {
        return ScriptedReply::json(R"({"data": {"task_id": 77}})");
    }
    if (path == kFetchAdv) {
        return ScriptedReply::json(
            "{\"data\": {\"task_id\": 77, \"sub_task_result_list\": [{\"final_image_list\": "
            "[{\"img_url\": \"" +
            kPaintAddressAdv.toUtf8() + "\"}]}]}}");
    }
    if (path == kRemoveBg) {
        ScriptedReply r;
        r.contentType = "image/png";
        r.body = kResult;
        return r;
    }
    return ScriptedReply::json(R"({"error_code": 404, "error_msg": "no such path"})", 404);
}

// Every path above answered by healthyReply (the token path too, with one fixed token).
inline void serveHealthy(FakePlatform& platform)
{
    for (const QByteArray& path : kPlatformPaths) {
        platform.handle(path, [path](const RecordedRequest&) { return healthyReply(path); });
    }
}

} // namespace qm::test
