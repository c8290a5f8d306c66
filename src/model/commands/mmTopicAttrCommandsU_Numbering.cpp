// Topic attribute commands: child numbering.

#include "model/commands/mmTopicAttrCommandsU.h"
#include "model/topic/TmmTopic.h"

namespace {
// Puts back a number the topic showed; re-measures only when it differs.
void RestoreNumberingString(TmmTopic* aTopic, const QString& aNumberingString)
{
    if (aTopic->Numbering().GetNumberingString() == aNumberingString)
        return;
    aTopic->Numbering().SetNumberingString(aNumberingString);
    // Measuring comes after the new string is in place, because the size has to fit the number the
    // topic now shows.
    aTopic->CalcSize(true, true);
}
}

// ---------------------------------------------------------------- TmmParseChildNumberingFormatCmd

bool TmmParseChildNumberingFormatCmd::Execute()
{
    const bool result = TmmTopicCmd::Execute();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    // The old values are read on each run and before the calls below replace them, so a redo saves
    // afresh what the topic had just before it.
    FOldPrefix = topic->Numbering().GetChildNumberingPrefix();
    FOldSeparater = topic->Numbering().GetChildNumberingSeparater();
    FOldType = topic->Numbering().GetChildNumberingType();
    FOldNumberingString = topic->Numbering().GetNumberingString();
    topic->Numbering().GetChildNumberingPropertiesFromAncestors();
    topic->Numbering().GenNumberingString();
    mmReportTopicChanged(topic);
    return result;
}

bool TmmParseChildNumberingFormatCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    topic->Numbering().SetChildNumberingPrefix(FOldPrefix);
    topic->Numbering().SetChildNumberingSeparater(FOldSeparater);
    topic->Numbering().SetChildNumberingType(FOldType);
    // The saved string goes back as it was instead of being generated again, so Undo does not
    // depend on how other topics are numbered at that moment.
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
    FOldType = topic->Numbering().GetChildNumberingType();
    FOldPrefix = topic->Numbering().GetChildNumberingPrefix();
    FOldSeparater = topic->Numbering().GetChildNumberingSeparater();
    FOldNumberingString = topic->Numbering().GetNumberingString();
    // Execute does not set the format itself, but Undo writes it back, so it has to be read before
    // the setters below run.
    FOldFormat = topic->Numbering().GetChildNumberingFormat();
    topic->Numbering().SetChildNumberingType(nsNone);
    topic->Numbering().SetChildNumberingPrefix(QString());
    topic->Numbering().SetChildNumberingSeparater(QString());
    // Clearing uses the same helper as Undo: a topic that showed "1.2" loses it and is measured
    // again, while one that showed no number keeps its size.
    RestoreNumberingString(topic, QString());
    mmReportTopicChanged(topic);
    return result;
}

bool TmmClearNumberingCmd::Undo()
{
    const bool result = TmmTopicCmd::Undo();
    TmmTopic* topic = GetTopic();
    TmtUpdateScope scope(topic->GetDoc());
    topic->Numbering().SetChildNumberingType(FOldType);
    topic->Numbering().SetChildNumberingPrefix(FOldPrefix);
    topic->Numbering().SetChildNumberingSeparater(FOldSeparater);
    // The format goes back after type, prefix and separater, so the saved value stands whatever
    // those setters do to it.
    topic->Numbering().SetChildNumberingFormat(FOldFormat);
    RestoreNumberingString(topic, FOldNumberingString);
    mmReportTopicChanged(topic);
    return result;
}
