// One row of the high-score table: rank, name and score, each a label over its own
// background sprite.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui.h"

class ScoreRowView final : public eng::Behaviour, public eng::ui::Cloneable {
  public:
    eng::Ref<eng::ui::Label> PositionLabel;
    eng::Ref<eng::ui::Label> NameLabel;
    eng::Ref<eng::ui::Label> ScoreLabel;
    eng::Ref<eng::ui::Image> PositionSprite;
    eng::Ref<eng::ui::Image> NameSprite;
    eng::Ref<eng::ui::Image> ScoreSprite;

    // The colour of the three labels and the sprite of the three backgrounds.
    void SetData(eng::Color col, std::string_view BackgroundSprite);

    // Finds the six parts among the children by their names (the layout's and a
    // clone's alike).
    void Bind();
    void CloneInto(eng::GameObject& copy) const override;
};
