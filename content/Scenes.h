#pragma once

namespace content {

void RegisterStartScene();
void RegisterMenuScene();

}  // namespace content
