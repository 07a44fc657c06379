#include "screens/ReferenceCamera.h"

#include "glue/Gen.h"
#include "platform/camera.h"

eng::GameObject* MakeReferenceCamera() {
    eng::GameObject* cameraObj = eng::CreateGameObject("Main Camera");
    cameraObj->tag = "MainCamera";
    auto* camera = cameraObj->AddComponent<eng::Camera>();
    camera->orthographic = true;
    FitReferenceCamera(cameraObj);
    return cameraObj;
}

void FitReferenceCamera(eng::GameObject* cameraObj) {
    if (!cameraObj) return;
    auto* camera = cameraObj->GetComponent<eng::Camera>();
    if (!camera) return;
    cameraObj->transform().SetPosition({Gen::RefW / 2, Gen::RefH / 2, 0});
    camera->orthographicSize = Gen::RefH / 2;
    camera->aspectOverride = Gen::RefW / Gen::RefH;
}
