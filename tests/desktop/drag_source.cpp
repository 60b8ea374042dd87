// A real X11 drag source for the desktop tests, as a file manager is one: a
// small window at the position given that starts a drag of the files named on
// its command line when pressed (XDND with text/uri-list). The test moves the
// pointer from it onto the program with xdotool. Prints how the drag ended
// and runs on until it is ended.
//
// usage: kovrane_drag_source X Y FILE...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> urls) : QLabel(QStringLiteral("drag")), urls_(std::move(urls)) {
        setWindowTitle(QStringLiteral("kovrane-drag-source"));
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "ignored" : "dropped");
        std::fflush(stdout);
        // The target reads the files after the drop ends, from this program:
        // it stays until the test ends it.
    }

private:
    QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kovrane_drag_source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (qsizetype i = 3; i < args.size(); ++i) urls.push_back(QUrl::fromLocalFile(args[i]));
    DragSource source(urls);
    source.setGeometry(args[1].toInt(), args[2].toInt(), 120, 80);
    source.show();
    return app.exec();
}
