// TfrmActions: the language actions and the captions in the current language.

#include "shell/ActionsForm.h"

#include "common/MyUtilsLang.h"
#include "kz/KzLanguageManagerU.h"
#include "shell/mtLanguageU.h"

#include <QAction>
#include <QActionGroup>

// Appends one checkable action per language behind the specs added so far. A null list, or a
// second call once the first index is set, does nothing, so the languages cannot be added twice.
// LanguageActions and ApplyLanguage take everything from that index on as a language.
void TfrmActions::AddLanguageActions(TmtLanguages* aLanguages, std::function<void(int aLangId)> aChoose)
{
    if (!aLanguages || FFirstLanguageAction >= 0)
        return;
    // Must be read before the loop adds specs: with 200 specs present, the first language gets
    // index 200.
    FFirstLanguageAction = static_cast<int>(FSpecs.size());
    for (const TmtLanguageInfo& info : aLanguages->Languages()) {
        const int id = info.LangId;
        // The predicate keeps the raw aLanguages pointer, so that object must outlive the actions.
        Add(TmtActionList::Window, QStringLiteral("actLanguage_%1").arg(id), info.Name)
            .Icon(0xF05CA /* translate */)
            .In(TmtMenu::Languages, 110)
            .Chk([aLanguages, id] { return aLanguages->CurrentLangId() == id; })
            .Ex([aChoose, id] {
                if (aChoose)
                    aChoose(id);
            });
    }
    // LanguageActions reads FActions, so the actions must exist before they are grouped.
    CreateActions();
    auto* group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* a : LanguageActions())
        group->addAction(a);
    UpdateActions();
}

QList<QAction*> TfrmActions::LanguageActions() const
{
    QList<QAction*> result;
    if (FFirstLanguageAction < 0)
        return result;
    for (int i = FFirstLanguageAction; i < static_cast<int>(FActions.size()); ++i)
        result.append(FActions[i]);
    return result;
}

void TfrmActions::ApplyLanguage()
{
    const TKzLanguageManager& mgr = TKzLanguageManager::Instance();
    for (int i = 0; i < static_cast<int>(FSpecs.size()); ++i) {
        // Language names are shown as each language calls itself.
        if (FFirstLanguageAction >= 0 && i >= FFirstLanguageAction)
            break;
        const TmtActionSpec& s = FSpecs[i];
        QString caption;
        // A constant named after the action wins, then the caption key, then the built-in caption.
        if (!mgr.TryGetConstantValue(s.Name + QStringLiteral(".Caption"), caption))
            caption = s.CaptionKey.isEmpty() ? s.Caption : GetLangStr(s.CaptionKey);
        QString hint;
        if (!mgr.TryGetConstantValue(s.Name + QStringLiteral(".Hint"), hint))
            hint = s.Hint;
        // Keeps the part after the last bar: "Bold|Make bold" gives "Make bold", and a hint
        // without a bar stays whole.
        hint = hint.section(QLatin1Char('|'), -1);
        QAction* a = FActions[i];
        a->setText(caption);
        a->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
        a->setStatusTip(hint);
    }
}
