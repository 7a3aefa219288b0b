/*
 * Reads fault plans from url-encoded fields and keeps the armed plans in a mutex-guarded queue
 * that requests consume. kKinds maps each Kind to the name used in the "fault" field and serves
 * both ParseFaultPlan and FaultKindName. Take returns the first matching plan in the order added
 * and counts it down, removing it when its count reaches zero.
 */
#include "faultinjector.h"

#include <array>

#include "requestfields.h"

using namespace Qt::StringLiterals;

namespace {

struct KindName {
    FaultPlan::Kind kind;
    const char16_t* name;
};

// The list of names in ParseFaultPlan's error message is written out separately and must be kept
// in step with this table.
constexpr std::array<KindName, 9> kKinds = {{
    {FaultPlan::Kind::Drop, u"drop"},
    {FaultPlan::Kind::Reset, u"reset"},
    {FaultPlan::Kind::Stall, u"stall"},
    {FaultPlan::Kind::Garbage, u"garbage"},
    {FaultPlan::Kind::CrLf, u"crlf"},
    {FaultPlan::Kind::Refuse, u"refuse"},
    {FaultPlan::Kind::Slow, u"slow"},
    {FaultPlan::Kind::Truncate, u"truncate"},
    {FaultPlan::Kind::Fail, u"fail"},
}};

} // namespace

QString FaultKindName(FaultPlan::Kind kind)
{
    for (const KindName& entry : kKinds) {
        if (entry.kind == kind) {
            return QString::fromUtf16(entry.name);
        }
    }
    // An empty text for a kind that is not in the table.
    return QString();
}

std::optional<FaultPlan> ParseFaultPlan(QByteArrayView query, QString* error)
{
    const CRequestFields fields = CRequestFields::FromUrlEncoded(query);
    FaultPlan fault;
    const QString name = fields.Text("fault");
    bool known = false;
    // The loop does not stop at a match; the names are distinct, so at most one entry matches.
    for (const KindName& entry : kKinds) {
        if (name == QString::fromUtf16(entry.name)) {
            fault.kind = entry.kind;
            known = true;
        }
    }
    if (!known) {
        *error =
            u"unknown fault \"%1\"; known: drop, reset, stall, garbage, crlf, refuse, slow, truncate, fail"_s
                .arg(name);
        return std::nullopt;
    }
    // An empty match field keeps the default "all".
    if (fields.Has("match") && !fields.Text("match").isEmpty()) {
        fault.match = fields.Text("match");
    }
    // Pairs each field name with the member it fills, so the three numbers share one parsing loop.
    const struct {
        const char* name;
        int* target;
    } numbers[] = {{"count", &fault.count}, {"ms", &fault.milliseconds}, {"bytes", &fault.bytes}};
    for (const auto& number : numbers) {
        if (!fields.Has(number.name)) {
            continue;
        }
        // "all" is accepted only for count; for ms or bytes it fails as a malformed number.
        if (number.target == &fault.count && fields.Raw("count") == "all") {
            fault.count = -1;
            continue;
        }
        const std::optional<qint32> value = fields.Number(number.name);
        if (!value) {
            *error = u"\"%1\" must be a whole number"_s.arg(QString::fromLatin1(number.name));
            return std::nullopt;
        }
        *number.target = *value;
    }
    // Only zero is refused; any negative count, like the -1 that "all" sets, is never counted
    // down.
    if (fault.count == 0) {
        *error = u"\"count\" must be at least 1, or \"all\""_s;
        return std::nullopt;
    }
    // Texts come percent-encoded in UTF-8 from curl and test code alike.
    fault.text = QString::fromUtf8(fields.Raw("text"));
    fault.url = QString::fromUtf8(fields.Raw("url"));
    fault.urlMessage = QString::fromUtf8(fields.Raw("urlMessage"));
    // Only the exact raw value "1" turns process on.
    fault.process = fields.Raw("process") == "1";
    return fault;
}

bool IsLoopbackAddress(std::string_view address)
{
    return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

void CFaultInjector::Add(const FaultPlan& fault)
{
    std::lock_guard lock(m_lock);
    m_faults.push_back(fault);
}

void CFaultInjector::Clear()
{
    std::lock_guard lock(m_lock);
    m_faults.clear();
}

std::optional<FaultPlan> CFaultInjector::Take(const QString& requestKind, const QString& command)
{
    std::lock_guard lock(m_lock);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // A command name is compared only when the request has one, so an empty command cannot
        // match an empty match text.
        const bool matches =
            it->match == u"all"_s || it->match == requestKind || (!command.isEmpty() && it->match == command);
        if (!matches) {
            continue;
        }
        // The copy is taken before counting down: a plan with count 2 is returned with 2 and
        // stored with 1, and the next Take returns it with 1 and erases it.
        FaultPlan fault = *it;
        if (it->count > 0 && --it->count == 0) {
            // erase invalidates the iterator, which is safe only because the function returns
            // immediately.
            m_faults.erase(it);
        }
        return fault;
    }
    return std::nullopt;
}

int CFaultInjector::Pending() const
{
    std::lock_guard lock(m_lock);
    // Counts armed plans, not the requests they will still affect.
    return static_cast<int>(m_faults.size());
}
