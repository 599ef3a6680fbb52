#include "shared/data/http_aside.h"

#include "shared/core/detach.h"
#include "shared/core/installation_settings.h"
#include "shared/core/loop_waits.h"

#include <QCoreApplication>
#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>

namespace vn {

namespace {

// One request and what came back; written by the sending thread, read by the caller's once it is
// handed back.
struct Call
{
    QByteArray method;
    QString url;
    std::optional<Json> body;
    std::optional<HttpReply> reply;
    std::exception_ptr error;
};

// The sending thread, from the first request until the application ends. Application's thread
// only.
struct Sender
{
    QThread *thread = nullptr;
    QObject *context = nullptr; // lives in the thread
};

Sender &sender()
{
    static Sender s;
    return s;
}

// The sending thread's client, made and gone in that thread.
std::shared_ptr<HttpClient> &threadClient()
{
    thread_local std::shared_ptr<HttpClient> client;
    return client;
}

// As the application ends: the requests under way fail as they do then, and the thread goes.
void stopSender()
{
    Sender &s = sender();
    QMetaObject::invokeMethod(
        s.context,
        [] {
            ParkedWork::endThisThread();
            threadClient().reset();
        },
        Qt::BlockingQueuedConnection);
    s.thread->quit();
    s.thread->wait();
    delete s.context;
    delete s.thread;
    s = {};
}

QObject *senderContext()
{
    Sender &s = sender();
    if (!s.thread) {
        s.thread = new QThread;
        s.thread->setObjectName(QStringLiteral("vn-http-aside"));
        s.context = new QObject;
        s.context->moveToThread(s.thread);
        s.thread->start();
        qAddPostRoutine(stopSender);
    }
    return s.context;
}

QCoro::Task<void> sendHere(std::shared_ptr<Call> call)
{
    try {
        std::shared_ptr<HttpClient> &client = threadClient();
        if (!client)
            client = std::make_shared<HttpClient>();
        call->reply = co_await client->send(call->method, call->url, std::move(call->body));
    } catch (...) {
        call->error = std::current_exception();
    }
}

QCoro::Task<void> sendThenHandBack(
    std::shared_ptr<Call> call, std::function<void(std::shared_ptr<Call>)> handBack)
{
    co_await sendHere(call);
    handBack(std::move(call));
}

// Awaitable: the call is sent from the sending thread and handed back to the caller's loop, or
// fails as the application ends first.
class Handover
{
public:
    explicit Handover(std::shared_ptr<Call> call) : m_call(std::move(call)) { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_ticket = ParkedWork::park([this, waiter] {
            m_ended = true;
            waiter.resume();
        });
        // Handed back through the caller's loop; not when the caller has been woken by the
        // application's end (then nothing of it is touched).
        QObject *app = QCoreApplication::instance();
        auto handBack = [app, ticket = m_ticket, this, waiter](std::shared_ptr<Call> done) {
            QMetaObject::invokeMethod(
                app,
                [done, ticket, this, waiter] {
                    if (!ParkedWork::unpark(ticket))
                        return;
                    m_back = done;
                    waiter.resume();
                },
                Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(senderContext(),
            [call = m_call, handBack] { detach(sendThenHandBack(call, handBack)); });
    }
    HttpReply await_resume()
    {
        if (m_ended || !m_back)
            throw HttpError(QString::fromLatin1(m_call->method), m_call->url, std::nullopt,
                std::nullopt, QStringLiteral("the application is ending"));
        if (m_back->error)
            std::rethrow_exception(m_back->error);
        return std::move(*m_back->reply);
    }

private:
    std::shared_ptr<Call> m_call; // read here only for the failure's text
    std::shared_ptr<Call> m_back;
    ParkedWork::Ticket m_ticket = 0;
    bool m_ended = false;
};

} // namespace

QCoro::Task<HttpReply> HttpAside::send(QByteArray method, QString url, std::optional<Json> body)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Named, not temporaries of the co_await expression: g++ 12 may destroy those twice.
    if (!app || QThread::currentThread() != app->thread() || ParkedWork::ending()) {
        const auto client = std::make_shared<HttpClient>();
        co_return co_await client->send(std::move(method), std::move(url), std::move(body));
    }
    // Read here first: the sending thread reads the time-out from the settings loaded.
    InstallationSettings::current();
    auto call = std::make_shared<Call>();
    call->method = std::move(method);
    call->url = std::move(url);
    call->body = std::move(body);
    Handover handover(std::move(call));
    co_return co_await handover;
}

} // namespace vn
