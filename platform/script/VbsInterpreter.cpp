// The interpreter's life: its objects and named items, binding a unit's names to their places, and
// the language's random numbers.

#include "platform/script/VbsInterpreter.h"

#include "platform/script/VbsRuntime.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vbs {

const IID IID_IScriptTypeName = {0x6B9A58CE, 0xA473, 0x4C5F, {0xAD, 0xCB, 0x89, 0xEB, 0xE8, 0xBC, 0xAD, 0x8A}};

// ---- life of the interpreter -----------------------------------------------------------------

Interpreter::Interpreter(InterpreterHost& host)
    : m_host(host), m_link(std::make_shared<Link>(Link{this})), m_err(new ErrObject)
{
}

Interpreter::~Interpreter()
{
    ReleaseObjects();
    // Cleared only after ReleaseObjects, so Class_Terminate code run during the release still
    // reaches this interpreter; instances that outlive it then find a null interpreter through the
    // shared link.
    m_link->interpreter = nullptr;
    m_err->Release();
}

void Interpreter::ReleaseObjects()
{
    // Objects the script variables still hold end as they would at any release: their
    // Class_Terminate runs. What that code stores again is released without it.
    for (Var& g : m_globals)
        Store(g.v, Var());
    // Set between the two passes: the first pass lets terminators run, the second clears what they
    // stored back into the globals, and the flag is cleared again on every exit.
    m_closing = true;
    for (Var& g : m_globals)
        Store(g.v, Var());
    for (NamedItem& item : m_namedItems) {
        // Resetting fetched too means a later NamedItemObject asks the host again rather than
        // reusing a remembered null.
        item.object.Reset();
        item.fetched = false;
    }
    m_globalScope.Reset();
    // Instances that keep each other alive lose their fields, which breaks every cycle (left for
    // a later release when even the list of them cannot be made).
    std::vector<ClassInstance*> live;
    try {
        // The set is copied first because releasing an instance may call Track(instance, false),
        // which erases from m_instances.
        live.assign(m_instances.begin(), m_instances.end());
    } catch (const std::bad_alloc&) {
        // The flag is restored before giving up, so a failed pass leaves the interpreter usable
        // and the cycles intact.
        m_closing = false;
        return;
    }
    // Each instance is held for the whole pass, so clearing one instance's fields cannot free
    // another that is still in the list.
    for (ClassInstance* i : live)
        i->AddRef();
    for (ClassInstance* i : live)
        i->ClearFields();
    for (ClassInstance* i : live)
        i->Release();
    m_closing = false;
}

void Interpreter::Track(ClassInstance* instance, bool live)
{
    // Inserting a pointer twice, or erasing one that is absent, leaves the set unchanged.
    if (live)
        m_instances.insert(instance);
    else
        m_instances.erase(instance);
}

IDispatch* Interpreter::ErrDispatch() { return m_err; }

void Interpreter::AddNamedItem(const std::wstring& name, DWORD flags)
{
    std::wstring lower = Lower(name);
    // A name added again in any case only updates the flags; spelling, object and fetched state
    // stay, and because entries are only appended, the indices BindName stored keep pointing at
    // the same item.
    for (NamedItem& item : m_namedItems) {
        if (item.lower == lower) {
            item.flags = flags;
            return;
        }
    }
    m_namedItems.push_back({name, lower, flags, {}, false});
}

IDispatch* Interpreter::NamedItemObject(int index)
{
    NamedItem& item = m_namedItems[index];
    // The host is asked once per entry, even when it answers null, so each later use throws object
    // required without asking again until ReleaseObjects resets fetched.
    if (!item.fetched) {
        item.fetched = true;
        item.object = ComPtr<IDispatch>::Adopt(m_host.GetNamedItem(item.name));
    }
    if (!item.object)
        ThrowNamed(kObjectRequired, item.name);
    return item.object.get();
}

// ---- binding ---------------------------------------------------------------------------------

Unit& Interpreter::AddUnit(std::unique_ptr<Unit> unit)
{
    // Charged before the unit is kept, so a unit over the budget is thrown out with none of its
    // names known.
    Charge(*unit);
    // Kept before it is declared: what declaring it registers points into it.
    m_units.push_back(std::move(unit));
    Unit& added = *m_units.back();
    Declare(added);
    return added;
}

void Interpreter::Charge(Unit& unit)
{
    if (!unit.charge.Take(m_budget.get(), CompiledSize(unit)))
        Throw(kOutOfMemory);
}

void Interpreter::RecordUndeclaredUse(Expr& e)
{
    // While a unit is being declared, the use also goes into that unit's own list, so
    // ForgetUndeclaredUses can later remove exactly those entries.
    m_undeclaredUses[e.lower].push_back(&e);
    if (m_binding)
        m_binding->undeclaredUses.push_back(&e);
}

void Interpreter::ForgetUndeclaredUses(Unit& unit)
{
    // Names whose lists BindDeclaredLater already extracted are simply skipped.
    for (Expr* e : unit.undeclaredUses) {
        auto uses = m_undeclaredUses.find(e->lower);
        if (uses == m_undeclaredUses.end())
            continue;
        std::vector<Expr*>& list = uses->second;
        // The unit's uses were recorded last.
        if (auto it = std::find(list.rbegin(), list.rend(), e); it != list.rend())
            list.erase(std::next(it).base());
        if (list.empty())
            m_undeclaredUses.erase(uses);
    }
    unit.undeclaredUses.clear();
}

void Interpreter::Declare(Unit& unitRef)
{
    Unit* unit = &unitRef;
    struct Binding {
        Interpreter& self;
        Unit* outer;
        ~Binding() { self.m_binding = outer; }
    } binding{*this, std::exchange(m_binding, unit)};
    for (auto& [name, value] : unit->constants)
        m_constants[Lower(name)] = value;
    for (auto& [name, line] : unit->globals) {
        std::wstring lower = Lower(name);
        // A declared global no longer counts as implicit; an existing slot, declared earlier or
        // made by first use, is reused so code already bound keeps its storage.
        m_implicitGlobals.erase(lower);
        if (!m_globalSlots.count(lower)) {
            m_globals.emplace_back();  // first: a slot never points past the variables
            m_globalSlots[lower] = static_cast<int>(m_globals.size()) - 1;
        }
    }
    // A procedure or class of the same name replaces the earlier map entry; expressions already
    // bound keep their own pointers.
    for (auto& proc : unit->procedures)
        m_procedures[proc->lower] = proc.get();
    for (auto& cls : unit->classes)
        m_classes[cls->lower] = cls.get();
    // Run before this unit's bodies are bound, so only earlier units' waiting uses are settled
    // here; this unit's own uses are recorded by the binding below.
    BindDeclaredLater(*unit);
    // Option Explicit is the unit's setting and applies to every body in it, class methods
    // included.
    bool strict = unit->optionExplicit;
    BindProcedure(*unit->globalCode, strict);
    for (auto& proc : unit->procedures)
        BindProcedure(*proc, strict);
    for (auto& cls : unit->classes)
        for (auto& proc : cls->procedures)
            BindProcedure(*proc, strict);
}

void Interpreter::BindDeclaredLater(const Unit& unit)
{
    for (const auto& proc : unit.procedures) {
        // Also when the code that made the variable is gone: the name is the procedure's now.
        if (m_implicitGlobals.erase(proc->lower))
            m_globalSlots.erase(proc->lower);
        // Every waiting use of a procedure's name is rebound, whatever it was bound to, and leaves
        // the list.
        auto uses = m_undeclaredUses.extract(proc->lower);
        if (uses.empty())
            continue;
        for (Expr* e : uses.mapped()) {
            e->bind = Bind::Procedure;
            e->proc = proc.get();
        }
    }
    for (const auto& [name, line] : unit.globals) {
        auto uses = m_undeclaredUses.find(Lower(name));
        if (uses == m_undeclaredUses.end())
            continue;
        // at() finds the slot because Declare gave every declared global one before calling here.
        int slot = m_globalSlots.at(uses->first);
        // Only uses still Undefined take the slot: a strict use of x becomes Global when later
        // text declares Dim x, while an implicit local named x stays Local and stays on the list.
        std::erase_if(uses->second, [slot](Expr* e) {
            if (e->bind != Bind::Undefined)
                return false;
            e->bind = Bind::Global;
            e->slot = slot;
            return true;
        });
    }
}

void Interpreter::BindProcedure(Procedure& proc, bool strict)
{
    // Locals added past this index are the implicit ones BindName creates for undeclared names.
    proc.firstImplicitLocal = proc.locals.size();
    BindBlock(proc.body, proc, strict);
}

void Interpreter::BindBlock(Block& block, Procedure& proc, bool strict)
{
    for (auto& s : block) {
        switch (s->kind) {
        case Stmt::Assign:
        case Stmt::Set:
            BindExpr(s->a.get(), proc, strict);
            BindExpr(s->b.get(), proc, strict);
            break;
        case Stmt::For:
        case Stmt::ForEach:
            BindExpr(s->a.get(), proc, strict);
            BindExpr(s->b.get(), proc, strict);
            BindExpr(s->c.get(), proc, strict);
            BindExpr(s->d.get(), proc, strict);
            break;
        case Stmt::Dim:
        case Stmt::ReDim:
            // ReDim also declares a name nothing else declared, even under Option Explicit.
            for (DimItem& item : s->dims) {
                // The bounds are still bound strictly; only the declared name is exempt under
                // ReDim.
                BindExpr(item.target.get(), proc, strict && s->kind == Stmt::Dim);
                for (auto& b : item.bounds)
                    BindExpr(b.get(), proc, strict);
            }
            break;
        default:
            // A function's name alone as a statement calls it; anywhere else it reads its result.
            BindExpr(s->a.get(), proc, strict, s->kind != Stmt::Call);
            BindExpr(s->b.get(), proc, strict);
            break;
        }
        for (Branch& branch : s->branches) {
            for (auto& c : branch.conditions)
                BindExpr(c.get(), proc, strict);
            BindBlock(branch.body, proc, strict);
        }
        BindBlock(s->body, proc, strict);
    }
}

void Interpreter::BindExpr(Expr* e, Procedure& proc, bool strict, bool ownNameIsResult)
{
    if (!e)
        return;
    if (e->kind == Expr::Name)
        BindName(*e, proc, strict, ownNameIsResult);
    // (f)(x) calls f.
    BindExpr(e->object.get(), proc, strict, e->kind != Expr::Index);
    // Only an Index's object loses ownNameIsResult; right and arguments always get the default.
    BindExpr(e->right.get(), proc, strict);
    for (auto& a : e->args)
        BindExpr(a.get(), proc, strict);
}

void Interpreter::BindName(Expr& e, Procedure& proc, bool strict, bool ownNameIsResult)
{
    const std::wstring& name = e.lower;
    // The lookup order below decides which declaration wins: result, locals, procedure constants,
    // class members, global constants, globals, procedures, named items, built-in constants,
    // built-ins, then global members; only a bare name stands for the result, so Foo() inside Foo
    // is a call.
    if (ownNameIsResult && proc.resultSlot >= 0 && name == proc.lower && e.args.empty() && !e.hasArgList) {
        e.bind = Bind::Local;
        e.slot = proc.resultSlot;
        return;
    }
    if (int slot = proc.FindLocal(name); slot >= 0) {
        e.bind = Bind::Local;
        e.slot = slot;
        // Implicit locals stay recorded, so a procedure of that name declared later rebinds these
        // uses.
        if (size_t(slot) >= proc.firstImplicitLocal)
            RecordUndeclaredUse(e);
        return;
    }
    if (auto it = proc.constants.find(name); it != proc.constants.end()) {
        e.bind = Bind::Constant;
        e.value = it->second;
        return;
    }
    if (proc.owner) {
        if (ClassMember* member = proc.owner->Find(name)) {
            if (member->field >= 0) {
                e.bind = Bind::Field;
                e.slot = member->field;
            } else {
                e.bind = Bind::MemberOfMe;
                e.member = member;
            }
            return;
        }
    }
    if (auto it = m_constants.find(name); it != m_constants.end()) {
        e.bind = Bind::Constant;
        e.value = it->second;
        return;
    }
    if (auto it = m_globalSlots.find(name); it != m_globalSlots.end()) {
        e.bind = Bind::Global;
        e.slot = it->second;
        // Likewise an implicit global's uses stay waiting for a later procedure of that name.
        if (m_implicitGlobals.count(name))
            RecordUndeclaredUse(e);
        return;
    }
    if (auto it = m_procedures.find(name); it != m_procedures.end()) {
        e.bind = Bind::Procedure;
        e.proc = it->second;
        return;
    }
    for (size_t i = 0; i < m_namedItems.size(); ++i) {
        if (m_namedItems[i].lower == name) {
            e.bind = Bind::NamedItem;
            e.slot = static_cast<int>(i);
            return;
        }
    }
    if (const Var* constant = FindBuiltinConstant(name)) {
        e.bind = Bind::Constant;
        e.value = *constant;
        return;
    }
    if (const Builtin* builtin = FindBuiltin(name)) {
        e.bind = Bind::Builtin;
        e.builtin = builtin;
        return;
    }
    for (size_t i = 0; i < m_namedItems.size(); ++i) {
        if (!(m_namedItems[i].flags & SCRIPTITEM_GLOBALMEMBERS))
            continue;
        // Asking for a dispatch id fetches the object from the host while binding; an
        // object-required error is swallowed so the search goes on to the next item.
        try {
            DISPID id;
            if (SUCCEEDED(GetDispatchId(NamedItemObject(static_cast<int>(i)), e.name.c_str(), &id))) {
                e.bind = Bind::GlobalMember;
                e.slot = static_cast<int>(i);
                return;
            }
        } catch (const ScriptError&) {
        }
    }
    // Recorded in every case: under strict the name stays Undefined, in global code it becomes a
    // new implicit global, and in a procedure a new implicit local.
    RecordUndeclaredUse(e);
    if (strict) {
        e.bind = Bind::Undefined;
    } else if (proc.kind == ProcKind::GlobalCode) {
        // Appending to a deque keeps the addresses of existing variables valid.
        m_globals.emplace_back();
        e.bind = Bind::Global;
        e.slot = static_cast<int>(m_globals.size()) - 1;
        m_globalSlots[name] = e.slot;
        m_implicitGlobals.insert(name);
    } else {
        e.bind = Bind::Local;
        e.slot = proc.AddLocal(name);
    }
}

// ---- random numbers --------------------------------------------------------------------------

// The language's generator: a linear congruence on 24 bits, the value being state / 2^24.
// Rnd(0) repeats the last value; a negative argument restarts the sequence from its bits.
double Interpreter::NextRandom(std::optional<double> argument)
{
    // Returns the stored value, so repeated Rnd(0) gives the same number, and 0 before any other
    // call.
    if (argument && *argument == 0)
        return m_lastRandom;
    if (argument && *argument < 0) {
        // Only the float form of the argument counts, so negatives that round to the same float
        // restart the same sequence; the top byte is folded into the low 24 bits.
        float seed = static_cast<float>(*argument);
        std::uint32_t bits;
        std::memcpy(&bits, &seed, sizeof bits);
        m_randomState = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    // Each call advances the state once; the mask keeps it within 0..0xFFFFFF, so the quotient
    // stays below 1.
    m_randomState = (m_randomState * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFF;
    m_lastRandom = static_cast<float>(m_randomState) / 16777216.0f;
    return m_lastRandom;
}

// Randomize n folds the high half of n's double into the middle 16 bits of the state and keeps
// its low byte; without n it uses the seconds since midnight.
void Interpreter::Randomize(std::optional<double> seed)
{
    double value = seed ? *seed : SecondsSinceMidnight();
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Only the double's high 32 bits are used, so seeds differing only in their low mantissa bits
    // give the same state.
    auto high = static_cast<std::uint32_t>(bits >> 32);
    std::uint32_t middle = ((high & 0xFFFF) ^ (high >> 16)) << 8;
    // The middle fits in bits 8 to 23, so the state stays 24 bits; from the initial 0x50000 the
    // low byte is 0 and the new state is just the middle.
    m_randomState = (m_randomState & 0xFF) | middle;
}

} // namespace vbs
