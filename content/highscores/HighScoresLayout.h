// The high-score screen's layout, for a test that changes a setting of the scene before
// its objects' creation steps run.
#pragma once

namespace content {

// Builds the "HighScoresScene" objects into the scene being built.
void BuildHighScoresScene();

}  // namespace content
