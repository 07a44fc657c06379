#include "glue/Statics.h"

#include "glue/D.h"
#include "glue/First.h"
#include "glue/GameRecord.h"
#include "glue/Gen.h"
#include "glue/ScoreService.h"
#include "glyphery/build_config.h"

void ResetGlueStatics() {
    D::cnt = 0;
    Gen::ResetForTesting();
    First::instance = nullptr;
    First::startScene = "menuscene";
    First::whileWaiting = nullptr;
    ScoreService::SetBaseUrl(glyphery::build::kScoreBaseUrl);
    GameRecord::Reset();
}
