/*
 * Looks up the six parts of a row once and then styles them together. Bind must run before SetData
 * has anything to write to; SetData passes over a part that was not found. A cloned row gets a
 * fresh component bound to the copy's own children, so restyling it leaves the source row alone.
 */
#include "highscores/ScoreRowView.h"

namespace {

template <class T>
T* Part(eng::GameObject& row, std::string_view name) {
    // Either a missing child or a child without a T gives null.
    eng::Transform* t = row.transform().Find(name);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void ScoreRowView::SetData(eng::Color col, std::string_view BackgroundSprite) {
    for (const auto& label : {PositionLabel, NameLabel, ScoreLabel})
        if (eng::ui::Label* l = label.get()) l->color = col;
    for (const auto& sprite : {PositionSprite, NameSprite, ScoreSprite})
        if (eng::ui::Image* s = sprite.get()) s->SetSprite(BackgroundSprite);
}

void ScoreRowView::Bind() {
    eng::GameObject& row = gameObject();
    PositionLabel = Part<eng::ui::Label>(row, "PositionLabel");
    NameLabel = Part<eng::ui::Label>(row, "NameLabel");
    ScoreLabel = Part<eng::ui::Label>(row, "ScoreLabel");
    PositionSprite = Part<eng::ui::Image>(row, "PositionSprite");
    NameSprite = Part<eng::ui::Image>(row, "NameSprite");
    ScoreSprite = Part<eng::ui::Image>(row, "ScoreSprite");
}

void ScoreRowView::CloneInto(eng::GameObject& copy) const {
    copy.AddComponent<ScoreRowView>()->Bind();
}
