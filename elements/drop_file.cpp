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

// Sees the window's drag and drop events before the window does and passes every event on.
class TDropWatcher final : public QObject {
public:
    explicit TDropWatcher(THIDropFile& element) : element_(element) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter) {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (!LocalFiles(enter->mimeData()).empty())
                enter->acceptProposedAction();
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<std::string> names = LocalFiles(drop->mimeData());
            if (!names.empty()) {
                drop->acceptProposedAction();
                element_.Dropped(names);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    THIDropFile& element_;
};

void StartDropFile(TElement& element)
{
    static_cast<THIDropFile&>(element).Start();
}

} // namespace

THIDropFile::THIDropFile(THIWin& window) : window_(&window), watcher_(std::make_unique<TDropWatcher>(*this))
{
    TSchemeState::Instance().AddStartHook(&StartDropFile, *this);
}

THIDropFile::~THIDropFile()
{
    if (QWidget* control = window_->Control()) {
        control->removeEventFilter(watcher_.get());
        control->setAcceptDrops(false);
    }
}

void THIDropFile::Start()
{
    if (QWidget* control = window_->Control()) {
        control->installEventFilter(watcher_.get());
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
