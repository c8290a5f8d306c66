// Topic attribute commands: child numbering.

#include "model/TmmTopic.h"
#include "model/mmTopicAttrCommandsU.h"

namespace {
// Puts back a number the topic showed; re-measures only when it differs.
void RestoreNumberingString(TmmTopic* aTopic, const QString& aNumberingString)
{
    // Skipping an equal string saves the CalcSize call, which is needed when the text changes
    // because the number is part of what the topic measures.
    if (aTopic->GetNumberingString() == aNumberingString)
        return;
    aTopic->SetNumberingString(aNumberingString);
    aTopic->CalcSize(true, true);
}
}

// ---------------------------------------------------------------- TmmParseChildNumberingFormatCmd

bool TmmParseChildNumberingFormatCmd::Execute()
{
    // The base result is handed back to the caller but does not decide whether the numbering is
    // changed.
    const bool result = TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    // The scope lasts until the return, so the changes and the report at the end all fall inside
    // it.
    TmtUpdateScope scope(topic->GetDoc());
    // The old values are read before the next calls replace them, and again on each Execute, so a
    // repeated run gives Undo the state found at that time.
    FOldPrefix = topic->GetChildNumberingPrefix();
    FOldSeparater = topic->GetChildNumberingSeparater();
    FOldType = topic->GetChildNumberingType();
    FOldNumberingString = topic->GetNumberingString();
    topic->GetChildNumberingPropertiesFromAncestors();
    topic->GenNumberingString();
    mmReportTopicChanged(topic);
    return result;
}

bool TmmParseChildNumberingFormatCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // Sets the saved fields directly instead of deriving them from the ancestors again, which may
    // have changed the numbering they pass on.
    topic->SetChildNumberingPrefix(FOldPrefix);
    topic->SetChildNumberingSeparater(FOldSeparater);
    topic->SetChildNumberingType(FOldType);
    // The shown number is put back from its saved text, not generated anew, and the topic is
    // measured again if it differs.
    RestoreNumberingString(topic, FOldNumberingString);
    mmReportTopicChanged(topic);
    return result;
}

// ---------------------------------------------------------------- TmmClearNumberingCmd

bool TmmClearNumberingCmd::Execute()
{
    const bool result = TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    FOldType = topic->GetChildNumberingType();
    FOldPrefix = topic->GetChildNumberingPrefix();
    FOldSeparater = topic->GetChildNumberingSeparater();
    FOldNumberingString = topic->GetNumberingString();
    // The format is saved as well, although the steps below set only the type, prefix and
    // separater.
    FOldFormat = topic->GetChildNumberingFormat();
    topic->SetChildNumberingType(nsNone);
    topic->SetChildNumberingPrefix(QString());
    topic->SetChildNumberingSeparater(QString());
    // Goes through the helper so that a topic whose number disappears is also measured again.
    RestoreNumberingString(topic, QString());
    mmReportTopicChanged(topic);
    return result;
}

bool TmmClearNumberingCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    topic->SetChildNumberingType(FOldType);
    topic->SetChildNumberingPrefix(FOldPrefix);
    topic->SetChildNumberingSeparater(FOldSeparater);
    // Written after the type, prefix and separater, so the saved format is the last of the four to
    // take effect.
    topic->SetChildNumberingFormat(FOldFormat);
    RestoreNumberingString(topic, FOldNumberingString);
    mmReportTopicChanged(topic);
    return result;
}
