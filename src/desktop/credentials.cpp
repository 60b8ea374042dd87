/*
 * Keeps secrets in the system keychain, with the app identifier as the service name and the
 * caller's reference as the key. Each call creates a job that deletes itself when done. It
 * connects the job's finished signal to a lambda that turns the job's error into a Result for the
 * callback, then starts the job. The callback runs when the job finishes.
 */
#include "credentials.hpp"

#include <qt6keychain/keychain.h>

#include "app_identity.hpp"

namespace kovrane::desktop {

namespace {

template <class JobType>
JobType* new_job(const QString& reference) {
    auto* job = new JobType(QString::fromLatin1(kIdentifier));
    job->setAutoDelete(true);
    // With no insecure fallback, a missing keychain backend makes the job fail rather than store
    // the secret elsewhere; describe() reports that case with its own message.
    job->setInsecureFallback(false);
    job->setKey(reference);
    return job;
}

// "failure" names the step, as in "자격 증명 저장 실패".
std::string describe(const QKeychain::Job& job, const char* failure) {
    const std::string cause = job.errorString().toStdString();
    if (job.error() == QKeychain::NoBackendAvailable) return "자격 증명 저장소를 사용할 수 없습니다: " + cause;
    return std::string(failure) + ": " + cause;
}

}  // namespace

void Credentials::store(const QString& reference, const QString& secret, Done done) {
    auto* job = new_job<QKeychain::WritePasswordJob>(reference);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        if (finished->error() == QKeychain::NoError) {
            done({});
        } else {
            done(std::unexpected(describe(*finished, "자격 증명 저장 실패")));
        }
    });
    job->start();
}

void Credentials::load(const QString& reference, Loaded done) {
    auto* job = new_job<QKeychain::ReadPasswordJob>(reference);
    QObject::connect(job, &QKeychain::Job::finished, [job, done = std::move(done)](QKeychain::Job*) {
        switch (job->error()) {
            case QKeychain::NoError:
                done(std::optional<QString>(job->textData()));
                break;
            // A missing entry is not an error: the caller receives an empty optional.
            case QKeychain::EntryNotFound:
                done(std::optional<QString>());
                break;
            default:
                done(std::unexpected(describe(*job, "자격 증명 읽기 실패")));
        }
    });
    job->start();
}

void Credentials::remove(const QString& reference, Done done) {
    auto* job = new_job<QKeychain::DeletePasswordJob>(reference);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* finished) {
        // Deleting an entry that is already absent counts as success, so removing twice is
        // harmless.
        if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound) {
            done({});
        } else {
            done(std::unexpected(describe(*finished, "자격 증명 삭제 실패")));
        }
    });
    job->start();
}

}  // namespace kovrane::desktop
