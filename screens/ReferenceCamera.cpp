/*
 * Centres an orthographic camera on the reference space: a half-height of 384 shows all 768 units,
 * and the aspect override keeps the width at 1024.
 */
#include "screens/ReferenceCamera.h"

#include "glue/Gen.h"
#include "platform/camera.h"

eng::GameObject* MakeReferenceCamera() {
    eng::GameObject* cameraObj = eng::CreateGameObject("Main Camera");
    cameraObj->transform().SetPosition({Gen::NHR / 2, Gen::NVR / 2, 0});
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = Gen::NVR / 2;
    camera->aspectOverride = Gen::NHR / Gen::NVR;
    return cameraObj;
}
