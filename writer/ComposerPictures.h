#pragma once
// The pictures a composer shows, in a folder of its own while it is open. A reply, a forward or a draft
// opened again shows the pictures of the mail it comes from out of that mail's inline part folder, which
// goes when the mail is deleted for good: from then on a draft saved or a mail sent would go without
// them. So the composer keeps its own copies (the owner's only, 0600 in a 0700 folder) and shows and
// sends those; they go when the composer closes, by which time every draft saved and mail sent carries
// them as parts of its own (a draft opened again takes them from its own message).
#include <QString>

#include <memory>

class QTemporaryDir;

class ComposerPictures {
public:
    ComposerPictures();
    ~ComposerPictures();
    ComposerPictures(const ComposerPictures&) = delete;
    ComposerPictures& operator=(const ComposerPictures&) = delete;

    // Takes the pictures of `sourceFolder` (an inline part folder, as IMail gives it) into the own folder
    // and returns `html` with the pictures it shows from there pointing at the copies. False (and `html`
    // left as it is) when the copies cannot be made.
    bool adopt(QString& html, const QString& sourceFolder);
    // The own folder; empty before adopt() succeeded.
    QString folder() const;

    // Where composers keep their pictures: under the data root's cache.
    static QString parentFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
