#include "elements/drop_file.h"

#include "elements/link.h"
#include "elements/qt_text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace elements {
namespace {

std::vector<std::string> LocalFiles(const QMimeData* data)
{
    std::vector<std::string> names;
    if (data == nullptr)
        return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names.push_back(FromQString(url.toLocalFile()));
    return names;
}

// Sees the drag and drop events of the window and of every control in it
// before they do. Local files dropped anywhere on the window go to the
// element: a control that takes drops itself (an edit field takes the text a
// file manager offers beside the files) never sees such a drag, and the window
// itself passes every event on. Drags without local files are left alone.
class TDropWatcher final : public QObject {
public:
    TDropWatcher(THIDropFile& element, THIWin& window) : element_(element), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> names = LocalFiles(drop->mimeData());
        if (names.empty())
            return false;
        drop->acceptProposedAction();
        if (type == QEvent::Drop)
            element_.Dropped(names);
        return watched != window_.Control();
    }

private:
    THIDropFile& element_;
    THIWin& window_;
};

void StartDropFile(TElement& element)
{
    static_cast<THIDropFile&>(element).Start();
}

} // namespace

THIDropFile::THIDropFile(THIWin& window) : window_(&window), watcher_(std::make_unique<TDropWatcher>(*this, window))
{
    TSchemeState::Instance().AddStartHook(&StartDropFile, *this);
}

THIDropFile::~THIDropFile()
{
    if (QWidget* control = window_->Control()) {
        control->removeEventFilter(watcher_.get());
        for (QWidget* child : control->findChildren<QWidget*>())
            child->removeEventFilter(watcher_.get());
        control->setAcceptDrops(false);
    }
}

void THIDropFile::Start()
{
    if (QWidget* control = window_->Control()) {
        control->installEventFilter(watcher_.get());
        for (QWidget* child : control->findChildren<QWidget*>())
            child->installEventFilter(watcher_.get());
        control->setAcceptDrops(true);
    }
}

void THIDropFile::Dropped(const std::vector<std::string>& names)
{
    SendNone(onDropStart);
    for (const std::string& name : names)
        SendText(onFileDropped, name);
    SendNone(onDropEnd);
}

std::vector<TPoint> THIDropFile::Points()
{
    return {
        OutputPoint("onDropStart", onDropStart),
        OutputPoint("onFileDropped", onFileDropped),
        OutputPoint("onDropEnd", onDropEnd),
    };
}

} // namespace elements
