#pragma once

#include <QChar>
#include <QString>

// The access key of a button caption: the character after a single "&", in lower case. "&&" is a
// literal ampersand and is skipped once; a caption of one character, one without an "&" before
// its last character, or one whose "&" after a literal "&&" is missing or doubled again has none.
// So "Save &As" gives 'a', "Save && Exit" and "Save&" give none.
class AccessKey
{
public:
    // The key in lower case, or a null QChar when the caption has none.
    static QChar of(const QString &caption);
};
