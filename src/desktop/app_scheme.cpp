/*
 * Serves the embedded UI over the private scheme. register_app_scheme() declares the scheme before
 * the application exists. AppSchemeHandler checks each request with is_app_url(), maps its path to
 * a Qt resource and picks a MIME type from the file's ending. For HTML it also inserts the content
 * security policy as a meta element, then replies from an in-memory buffer.
 */
#include "app_scheme.hpp"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kovrane::desktop {

namespace {

// Scripts and connections come only from the app's own origin, inline styles and data: images and
// fonts are also allowed, and the page may not be framed.
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self' data:; connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

QString resource_for(const QString& path) {
    if (path == QLatin1String("/qwebchannel.js")) return QStringLiteral(":/qtwebchannel/qwebchannel.js");
    if (path.isEmpty() || path == QLatin1String("/")) return QStringLiteral(":/ui/index.html");
    // QUrl has already resolved dot segments, so the path cannot climb out of :/ui.
    return QStringLiteral(":/ui") + path;
}

QByteArray mime_type_for(const QString& resource) {
    // Module scripts are refused unless served with a JavaScript type.
    if (resource.endsWith(QLatin1String(".js")) || resource.endsWith(QLatin1String(".mjs"))) return "text/javascript";
    if (resource.endsWith(QLatin1String(".html"))) return "text/html";
    if (resource.endsWith(QLatin1String(".css"))) return "text/css";
    if (resource.endsWith(QLatin1String(".wasm"))) return "application/wasm";
    // Other endings are matched by extension alone, without reading the file's contents.
    return QMimeDatabase().mimeTypeForFile(resource, QMimeDatabase::MatchExtension).name().toLatin1();
}

// Qt 6.4 cannot add response headers to a scheme reply, so the policy goes into
// the document as the first element of <head>; a policy the UI carries as well
// only narrows it further.
QByteArray with_policy(QByteArray html) {
    const QByteArray meta = QByteArrayLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                            kContentSecurityPolicy + QByteArrayLiteral("\">");
    // The meta goes right after the first '>' that follows "<head", so "<head lang=x>" still gets
    // it as its first child; a document without that tag gets the meta in front of everything.
    const qsizetype head = html.indexOf("<head");
    const qsizetype head_end = head < 0 ? -1 : html.indexOf('>', head);
    if (head_end < 0) return meta + html;
    return html.insert(head_end + 1, meta);
}

}  // namespace

void register_app_scheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl app_url(const QString& path) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QString::fromLatin1(kAppHost));
    url.setPath(QLatin1Char('/') + path);
    return url;
}

bool is_app_url(const QUrl& url) {
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kAppHost) &&
           url.userInfo().isEmpty() && url.port() == -1;
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (!is_app_url(url)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString resource = resource_for(url.path());
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray body = file.readAll();
    const QByteArray mime = mime_type_for(resource);
    if (mime == "text/html") body = with_policy(std::move(body));
    // The buffer is parented to the job, so it stays alive while the job reads it and is freed
    // along with the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime, buffer);
}

}  // namespace kovrane::desktop
