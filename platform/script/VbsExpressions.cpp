// Evaluating expressions: names, operators, members of objects, array elements, calls of built-ins
// and of dispatch members, and assignment.

#include "platform/com/DispatchProxy.h"
#include "platform/script/RegExpObject.h"
#include "platform/script/VbsRuntime.h"

#include <algorithm>
#include <cstring>

namespace vbs {

// ---- expressions -----------------------------------------------------------------------------

Var Interpreter::Eval(const Expr& e)
{
    // EvalRef either returns a reference into temp or one into storage owned elsewhere (a literal,
    // a variable, a shared constant). The first case can be handed back as it is; the second must
    // be copied, because that storage may change later.
    Var temp;
    const VARIANT& value = EvalRef(e, temp);
    if (&value == &temp.v)
        return temp;
    Var copy;
    copy.Assign(value);
    return copy;
}

// The returned reference points either into storage the interpreter already owns or into temp. The
// caller must keep temp alive for as long as it uses the reference, and each sub-expression below
// gets its own local holder for the same reason.
const VARIANT& Interpreter::EvalRef(const Expr& e, Var& temp)
{
    switch (e.kind) {
    case Expr::Literal:
        return e.value.v;
    case Expr::Name:
        return EvalName(e, temp);
    case Expr::Member:
        return EvalMember(e, temp);
    case Expr::Index: {
        // A parenthesized call is routed away from plain indexing here; whether an Index node is
        // one is decided by IsParenthesizedCall.
        if (IsParenthesizedCall(e)) {
            temp = CallParenthesized(e);
            return temp.v;
        }
        Var containerTemp;
        const VARIANT& container = EvalRef(*e.object, containerTemp);
        // Index returns its result by value into temp before containerTemp goes out of scope with
        // this case.
        temp = Index(container, e.args, true);
        return temp.v;
    }
    case Expr::Unary: {
        Var operandTemp;
        const VARIANT& operand = EvalRef(*e.object, operandTemp);
        switch (e.unary) {
        case UnaryOp::Negate: temp = Negate(operand); break;
        case UnaryOp::Not: temp = Not(operand); break;
        case UnaryOp::Plus: temp.Assign(operand); break;  // no conversion: +obj is obj, +"a" is "a"
        }
        return temp.v;
    }
    case Expr::Binary: {
        Var leftTemp, rightTemp;
        const VARIANT& left = EvalRef(*e.object, leftTemp);
        const VARIANT& right = EvalRef(*e.right, rightTemp);
        // Only the comparison operators take this path. Each operand passes through
        // OperandAsWritten together with the other side's expression, and each has its own holder
        // so that any converted value outlives the Binary call.
        if (e.op >= BinaryOp::Equal && e.op <= BinaryOp::GreaterEqual) {
            Var leftConverted, rightConverted;
            temp = Binary(e.op, OperandAsWritten(*e.object, left, *e.right, leftConverted),
                          OperandAsWritten(*e.right, right, *e.object, rightConverted));
            return temp.v;
        }
        temp = Binary(e.op, left, right);
        return temp.v;
    }
    case Expr::New: {
        auto it = m_classes.find(e.lower);
        // Script classes are looked up first, so a class the script defines as regexp hides the
        // built-in RegExp object.
        if (it == m_classes.end() && e.lower == L"regexp") {
            temp.Clear();
            temp.v.vt = VT_DISPATCH;
            temp.v.pdispVal = CreateRegExp();
            return temp.v;
        }
        // A name that is neither a script class nor regexp raises Class not defined, with the
        // class name in the text.
        if (it == m_classes.end())
            ThrowNamed(kClassNotDefined, e.name);
        temp = NewInstance(*it->second);
        return temp.v;
    }
    case Expr::Me:
        // Outside a class instance, Me yields the global scope object instead of Nothing.
        temp = m_frame->me ? Var::Object(m_frame->me) : Var::Object(GlobalScope());
        return temp.v;
    case Expr::Nothing:
        temp = Var::Object(nullptr);
        return temp.v;
    case Expr::Empty:
        return kEmpty;
    case Expr::Null:
        temp = Var::Null();
        return temp.v;
    case Expr::Missing:
        return kMissing;
    }
    // Reached only for a kind that the switch does not list.
    return kEmpty;
}

VARIANT* Interpreter::Storage(const Expr& e)
{
    // Only plain names have storage; member and index expressions return nullptr here.
    if (e.kind != Expr::Name)
        return nullptr;
    switch (e.bind) {
    // Local slots hold pointers to VARIANTs, while globals and fields hold Var objects and expose
    // their v.
    case Bind::Local: return m_frame->slots[e.slot];
    case Bind::Global: return &m_globals[e.slot].v;
    case Bind::Field: return &m_frame->me->fields[e.slot].v;
    // A name the compiler could not bind may still be a local that Execute added at run time;
    // AddedLocal returns nullptr when it is not.
    case Bind::Undefined: return AddedLocal(e.lower);
    default: return nullptr;
    }
}

namespace {
// Declared ahead of EvalArgs, which uses it to reach array elements passed as arguments.
VARIANT* ArrayElement(VARIANT& container, std::vector<Interpreter::ArgValue>& args);
} // namespace

Interpreter::ArgValue::ArgValue(ArgValue&& other) noexcept
    : ref(other.ref), value(std::move(other.value)), missing(other.missing),
      arrayVariable(std::exchange(other.arrayVariable, nullptr)), indices(std::move(other.indices))
{
    // If the source referred to its own value, ref is pointed at this object's value instead, so
    // that it does not dangle in the moved-from object.
    if (other.ref == &other.value.v)
        ref = &value.v;
}

// Writes the element's value, which the callee may have changed through ref, back into the array
// it came from. It first checks that the variable is still a variant array with the same number of
// dimensions, since the call may have resized or replaced it. If the old indices no longer fit,
// the write-back is skipped.
Interpreter::ArgValue::~ArgValue()
{
    if (!arrayVariable || !(arrayVariable->vt & VT_ARRAY))
        return;
    SAFEARRAY* array = arrayVariable->parray;
    if (!array || array->vt != VT_VARIANT || array->cDims != indices.size())
        return;
    void* element;
    if (SUCCEEDED(SafeArrayPtrOfIndex(array, indices.data(), &element)))
        VariantCopy(static_cast<VARIANT*>(element), &value.v);
}

std::vector<Interpreter::ArgValue> Interpreter::EvalArgs(const std::vector<ExprPtr>& args)
{
    // One entry for each argument expression, in source order; each entry either refers to storage
    // (ref) or owns a value.
    std::vector<ArgValue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const Expr& a = *args[i];
        // An omitted argument, as in f(1, , 3), is marked missing and carries the shared missing
        // value.
        if (a.kind == Expr::Missing) {
            values[i].missing = true;
            values[i].value.v = kMissing;
            continue;
        }
        // A bare variable name is passed by reference to its storage, so a callee that assigns to
        // its parameter changes the caller's variable directly.
        if (!a.parenthesized && a.args.empty() && !a.hasArgList)
            if (VARIANT* storage = Storage(a)) {
                values[i].ref = storage;
                continue;
            }
        // An element of a variant array, as in f a(2), is passed as a copy plus its indices. The
        // destructor writes the copy back into a(2) once the call ends.
        if (!a.parenthesized && !a.args.empty())
            if (VARIANT* storage = Storage(a); storage && (storage->vt & VT_ARRAY) && storage->parray
                                               && storage->parray->vt == VT_VARIANT) {
                // Subscripts are themselves evaluated as arguments, so they are read twice: once
                // to locate the element here and once through ToLong to record the indices.
                std::vector<ArgValue> subscripts = EvalArgs(a.args);
                values[i].value.Assign(*ArrayElement(*storage, subscripts));
                for (ArgValue& subscript : subscripts)
                    values[i].indices.push_back(ToLong(subscript.ref ? *subscript.ref : subscript.value.v));
                values[i].ref = &values[i].value.v;
                values[i].arrayVariable = storage;
                continue;
            }
        // Every other expression, including a parenthesized variable such as f (x), is passed by
        // value, so the callee cannot change the original.
        values[i].value = Eval(a);
    }
    return values;
}

// Under Option Explicit, a name the procedure's code did not declare may be a local that its
// Execute made.
VARIANT* Interpreter::AddedLocal(const std::wstring& lower)
{
    // Added locals live on the frame named by scope when one is set, otherwise on the current
    // frame.
    const Frame& scope = m_frame->scope ? *m_frame->scope : *m_frame;
    if (!scope.added)
        return nullptr;
    const auto& names = scope.added->names;
    // A linear search by lowercase name; the position found also indexes the matching value.
    auto found = std::find(names.begin(), names.end(), lower);
    return found == names.end() ? nullptr : &scope.added->values[found - names.begin()].v;
}

const VARIANT& Interpreter::EvalName(const Expr& e, Var& temp)
{
    switch (e.bind) {
    case Bind::Undefined:
        // An undefined name continues as a variable only when AddedLocal finds it; otherwise the
        // switch exits to the Variable undefined error below.
        if (!Storage(e))
            break;
        [[fallthrough]];
    case Bind::Local:
    case Bind::Global:
    case Bind::Field: {
        VARIANT* storage = Storage(e);
        // With no argument list the variable's own storage is returned, with no copy made; the
        // caller's temp stays unused.
        if (e.args.empty() && !e.hasArgList)
            return *storage;
        // With arguments (or empty parentheses), Index picks an array element, calls an object's
        // default member, or returns a copy; the name appears in any Type mismatch text.
        temp = Index(*storage, e.args, e.hasArgList, e.name);
        return temp.v;
    }
    case Bind::Constant:
        return e.value.v;
    case Bind::Procedure: {
        std::vector<ArgValue> args = EvalArgs(e.args);
        temp = CallProcedure(*e.proc, nullptr, args);
        return temp.v;
    }
    case Bind::MemberOfMe: {
        std::vector<ArgValue> args = EvalArgs(e.args);
        // fromInside is true, so private members of Me can be reached without the Me. prefix.
        temp = CallInstanceMember(*m_frame->me, *e.member, args, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, true);
        return temp.v;
    }
    case Bind::Builtin:
        temp = CallBuiltin(e);
        return temp.v;
    case Bind::NamedItem: {
        IDispatch* object = NamedItemObject(e.slot);
        // A bare named item yields the object itself; with an argument list, its default member is
        // called instead.
        if (e.args.empty() && !e.hasArgList) {
            temp = Var::Object(object);
            return temp.v;
        }
        // The extra reference keeps the object alive while its arguments are evaluated and its
        // member runs.
        ComPtr<IDispatch> hold(object);
        temp = InvokeDispatchMember(object, DISPID_VALUE, e.args, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr);
        return temp.v;
    }
    case Bind::GlobalMember: {
        ComPtr<IDispatch> object(NamedItemObject(e.slot));
        temp = CallObjectMember(object.get(), e.name, e.args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        return temp.v;
    }
    case Bind::Unresolved:
        break;
    }
    // Reached by Unresolved names and by undefined names that have no added local.
    ThrowNamed(kVariableUndefined, e.name);
}

Var Interpreter::CallBuiltin(const Expr& e)
{
    const Builtin& b = *e.builtin;
    int n = static_cast<int>(e.args.size());
    // The count is checked before any argument is evaluated, so a call with too many arguments
    // runs none of them. For example, a built-in with minArgs 1 and maxArgs 2 called with 3
    // arguments raises Wrong number of arguments: 'name'.
    if (n < b.minArgs || n > b.maxArgs)
        ThrowNamed(kWrongArgumentCount, e.name);
    // Both vectors are sized up front, so the pointers into temps stay valid while later arguments
    // are evaluated. Built-ins receive their arguments as read-only references and never by-ref
    // write-back.
    std::vector<Var> temps(e.args.size());
    std::vector<const VARIANT*> values(e.args.size());
    for (size_t i = 0; i < e.args.size(); ++i)
        values[i] = &EvalRef(*e.args[i], temps[i]);
    try {
        return b.fn(*this, Args{values});
    } catch (ScriptError& error) {
        // The error is caught by reference and rethrown with throw;, so the name that NameBuiltin
        // adds reaches the outer handler on the same object.
        NameBuiltin(error, e.name);
        throw;
    } catch (ScriptInterrupted& stopped) {
        // Stopped while it built its result (see GrowthGuard): told as the stop asked.
        stopped.reportError = m_interrupt && m_interruptReport;
        throw;
    }
}

IDispatch* Interpreter::ObjectOf(const Expr& objectExpr, Var& temp)
{
    const VARIANT& v = EvalRef(objectExpr, temp);
    if (v.vt == VT_DISPATCH) {
        // An object variable holding Nothing raises Object variable not set.
        if (!v.pdispVal)
            Throw(kObjectVariableNotSet);
        if (&v != &temp.v)
            temp = Var::Object(v.pdispVal);  // hold it while its variable may change
        return temp.v.pdispVal;
    }
    if (v.vt == VT_UNKNOWN && v.punkVal) {
        Var dispatch;
        // An IUnknown is accepted if it also gives an IDispatch; the Var owns the interface
        // obtained and keeps it alive through temp.
        if (SUCCEEDED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch.v.pdispVal)))) {
            dispatch.v.vt = VT_DISPATCH;
            temp = std::move(dispatch);
            return temp.v.pdispVal;
        }
    }
    // Only a plain name can label the error; for example, a variable x that holds 5 gives "Object
    // required: 'x'", while other expressions give the bare text.
    std::wstring name = objectExpr.kind == Expr::Name ? objectExpr.name : L"";
    if (name.empty())
        Throw(kObjectRequired);
    ThrowNamed(kObjectRequired, name);
}

const VARIANT& Interpreter::EvalMember(const Expr& e, Var& temp)
{
    Var objectTemp;
    // Me.member inside a class resolves straight from the class definition, so private members are
    // reachable and no dispatch lookup happens.
    if (e.object && e.object->kind == Expr::Me && m_frame->me) {
        ClassMember* member = m_frame->me->def().Find(e.lower);
        if (!member)
            ThrowNamed(kMemberNotSupported, e.name);
        std::vector<ArgValue> args = EvalArgs(e.args);
        ComPtr<IDispatch> hold(m_frame->me);
        temp = CallInstanceMember(*m_frame->me, *member, args, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, true);
        return temp.v;
    }
    IDispatch* object;
    if (!e.object) {
        // With no object expression, the member belongs to the enclosing With block's object.
        object = WithObject(e, objectTemp);
    } else {
        object = ObjectOf(*e.object, objectTemp);
    }
    temp = CallObjectMember(object, e.name, e.args, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    return temp.v;
}

Var Interpreter::CallObjectMember(IDispatch* object, const std::wstring& name, const std::vector<ExprPtr>& argExprs,
                                  WORD flags, const Var* putValue)
{
    // A script class instance is resolved by lowercase name; only its public members are visible
    // from outside the instance.
    if (ClassInstance* instance = ClassInstance::From(object)) {
        ClassMember* member = instance->def().Find(Lower(name));
        if (!member || !member->isPublic)
            ThrowNamed(kMemberNotSupported, name);
        // Arguments are evaluated only after the member is found, so a missing member raises its
        // error before any argument's side effects run.
        std::vector<ArgValue> args = EvalArgs(argExprs);
        return CallInstanceMember(*instance, *member, args, flags, putValue, false);
    }
    DISPID id;
    // For other objects, the name is resolved to a DISPID before the arguments are evaluated.
    if (HRESULT hr = GetDispatchId(object, name.c_str(), &id); FAILED(hr)) {
        // A failed lookup on a proxy whose server is gone is reported as a remote server error
        // instead of a missing member.
        if (IsServerUnavailable(object, hr))
            ThrowNamed(kRemoteServerUnavailable, name);
        ThrowNamed(kMemberNotSupported, name);
    }
    std::vector<ArgValue> args = EvalArgs(argExprs);
    return InvokeDispatchArgs(object, id, args, flags, putValue, name);
}

namespace {

LONG IndexValue(const Interpreter::ArgValue& a)
{
    // An omitted subscript, as in a(, 1), raises Subscript out of range.
    if (a.missing)
        Throw(kSubscriptOutOfRange);
    return ToLong(a.ref ? *a.ref : a.value.v);
}

// Callers check VT_ARRAY before calling. The subscript count must match the dimensions (a(1) on a
// 2-D array fails), and only variant arrays are accepted, because the result is a writable
// VARIANT*.
VARIANT* ArrayElement(VARIANT& container, std::vector<Interpreter::ArgValue>& args)
{
    SAFEARRAY* array = container.parray;
    if (!array || args.size() != array->cDims)
        Throw(kSubscriptOutOfRange);
    if (array->vt != VT_VARIANT)
        Throw(kTypeMismatch);
    std::vector<LONG> indices;
    for (auto& a : args)
        indices.push_back(IndexValue(a));
    void* element;
    // Out-of-bounds indices make SafeArrayPtrOfIndex fail, which is reported as Subscript out of
    // range.
    if (FAILED(SafeArrayPtrOfIndex(array, indices.data(), &element)))
        Throw(kSubscriptOutOfRange);
    return static_cast<VARIANT*>(element);
}

// Unlike ArrayElement, this reads from an array of any element type and returns a copy instead of
// a pointer into the array.
Var ArrayValue(const VARIANT& container, std::vector<Interpreter::ArgValue>& args)
{
    SAFEARRAY* array = container.parray;
    if (!array || args.size() != array->cDims)
        Throw(kSubscriptOutOfRange);
    std::vector<LONG> indices;
    for (auto& a : args)
        indices.push_back(IndexValue(a));
    void* element;
    if (FAILED(SafeArrayPtrOfIndex(array, indices.data(), &element)))
        Throw(kSubscriptOutOfRange);
    Var result;
    if (array->vt == VT_VARIANT) {
        result.Assign(*static_cast<VARIANT*>(element));
    } else {
        // A typed element is turned into a VARIANT of the array's element type: cbElements bytes
        // are copied into the start of its value union, then Assign copies the result.
        VARIANT raw;
        VariantInit(&raw);
        raw.vt = array->vt;
        std::memcpy(&raw.llVal, element, array->cbElements);
        result.Assign(raw);
    }
    return result;
}

} // namespace

Var Interpreter::Index(const VARIANT& container, const std::vector<ExprPtr>& argExprs, bool hasArgList,
                       std::wstring_view name)
{
    // A by-reference variant is unwrapped one level before its type is checked.
    const VARIANT& c = (container.vt == (VT_BYREF | VT_VARIANT)) ? *container.pvarVal : container;
    if (c.vt & VT_ARRAY) {
        std::vector<ArgValue> args = EvalArgs(argExprs);
        // An array name followed by empty parentheses, as in a(), returns a copy of the whole
        // array.
        if (args.empty()) {
            Var copy;
            copy.Assign(c);
            return copy;
        }
        return ArrayValue(c, args);
    }
    // Arguments to an object call its default member, as in obj(1).
    if (c.vt == VT_DISPATCH) {
        if (!c.pdispVal)
            Throw(kObjectVariableNotSet);
        ComPtr<IDispatch> hold(c.pdispVal);
        return InvokeDispatchMember(c.pdispVal, DISPID_VALUE, argExprs, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr);
    }
    // A scalar followed by empty parentheses returns its value; for example, x() with x = 5 gives
    // 5.
    if (argExprs.empty() && hasArgList) {
        Var copy;
        copy.Assign(c);
        return copy;
    }
    // Subscripts on any other value raise Type mismatch, named when the caller supplied a name.
    if (name.empty())
        Throw(kTypeMismatch);
    ThrowNamed(kTypeMismatch, name);
}

Var Interpreter::CallInstanceMember(ClassInstance& instance, ClassMember& member, std::vector<ArgValue>& args,
                                    WORD flags, const Var* putValue, bool fromInside)
{
    if (!member.isPublic && !fromInside)
        ThrowNamed(kMemberNotSupported, member.name);
    bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // A field member (field >= 0) is a public or private variable of the class rather than a
    // property procedure.
    if (member.field >= 0) {
        VARIANT& field = instance.fields[member.field].v;
        if (put) {
            if (args.empty()) {
                Store(field, *putValue);
            } else if (field.vt & VT_ARRAY) {
                if (putValue->IsArray())
                    CheckNesting(putValue->v);
                Store(*ArrayElement(field, args), *putValue);
            } else {
                Throw(kTypeMismatch);
            }
            return Var();
        }
        if (args.empty()) {
            Var copy;
            copy.Assign(field);
            return copy;
        }
        // With subscripts, a get reads an array element or calls the default member of an object
        // held in the field.
        if (field.vt & VT_ARRAY)
            return ArrayValue(field, args);
        if (field.vt == VT_DISPATCH && field.pdispVal) {
            ComPtr<IDispatch> hold(field.pdispVal);
            return InvokeDispatchArgs(field.pdispVal, DISPID_VALUE, args, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr);
        }
        Throw(kTypeMismatch);
    }
    if (put) {
        // Set uses the Property Set procedure and a plain assignment uses Property Let. When there
        // is no Let and the value is an object, a plain assignment also uses Set.
        Procedure* proc = (flags & DISPATCH_PROPERTYPUTREF) ? member.set : member.let;
        if (!proc && (flags & DISPATCH_PROPERTYPUTREF) == 0 && member.set && putValue->IsObject())
            proc = member.set;
        if (!proc)
            ThrowNamed(kMemberNotSupported, member.name);
        ArgValue value;
        value.value = *putValue;
        // The assigned value is passed as the last argument, after any index arguments already in
        // args.
        args.push_back(std::move(value));
        CallProcedure(*proc, &instance, args, false);
        return Var();
    }
    // A read of a property that has only Let or Set raises Member not supported, naming the
    // member.
    if (!member.get)
        ThrowNamed(kMemberNotSupported, member.name);
    return CallProcedure(*member.get, &instance, args);
}

Var Interpreter::InvokeDispatchMember(IDispatch* object, DISPID id, const std::vector<ExprPtr>& argExprs, WORD flags,
                                      const Var* putValue)
{
    std::vector<ArgValue> args = EvalArgs(argExprs);
    return InvokeDispatchArgs(object, id, args, flags, putValue);
}

Var Interpreter::InvokeDispatchArgs(IDispatch* object, DISPID id, std::vector<ArgValue>& args, WORD flags,
                                    const Var* putValue, std::wstring_view name)
{
    bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    std::vector<VARIANT> raw;
    raw.reserve(args.size() + 1);
    if (put)
        raw.push_back(putValue->v);
    // IDispatch::Invoke takes arguments in reverse order, so they are pushed last to first. For
    // example, obj.M a, b sends [b, a]; obj.P(i) = v sends [v, i], with v as the one named
    // argument.
    for (size_t i = args.size(); i-- > 0;) {
        VARIANT v;
        VariantInit(&v);
        // A by-reference argument is sent as VT_BYREF | VT_VARIANT pointing at its storage, so the
        // object can write back into the caller's variable or the ArgValue's copy.
        if (args[i].ref) {
            v.vt = VT_BYREF | VT_VARIANT;
            v.pvarVal = args[i].ref;
        } else {
            v = args[i].value.v;  // borrowed: args keeps ownership
        }
        raw.push_back(v);
    }
    DISPID putId = DISPID_PROPERTYPUT;
    // For a put, the value at index 0 is named DISPID_PROPERTYPUT, as property puts require.
    DISPPARAMS params{raw.data(), put ? &putId : nullptr, static_cast<UINT>(raw.size()), put ? 1u : 0u};
    Var result;
    EXCEPINFO info{};
    ComPtr<IDispatch> hold(object);
    // No result is requested for a put; the extra reference keeps the object alive during the
    // call, even if the call drops other references to it.
    HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, put ? nullptr : &result.v, &info, nullptr);
    if (FAILED(hr))
        ThrowFromDispatch(object, hr, info, name);
    ClearExcepInfo(&info);
    return result;
}

void Interpreter::ThrowFromDispatch(IDispatch* object, HRESULT hr, EXCEPINFO& info, std::wstring_view name)
{
    // A failure from the Err object is first checked for an error raised through it, which is
    // rethrown as it was raised, with no mapping of the HRESULT.
    if (object == m_err) {
        if (auto raised = m_err->TakeRaised()) {
            ClearExcepInfo(&info);
            throw *raised;
        }
    }
    ScriptError e = ErrorFromObject(hr, info);
    // Only a remote server failure on a proxy gets the member's name; for example, "The remote
    // server machine does not exist or is unavailable: 'Run'".
    if (!name.empty() && IsServerUnavailable(object, hr))
        AppendName(e.description, name);
    throw e;
}

// The call to another process's object failed on its way, not in the object: the message that says
// so names the member called.
bool Interpreter::IsServerUnavailable(IDispatch* object, HRESULT hr)
{
    // The number check matches RPC_S_SERVER_UNAVAILABLE through the table and also any code in the
    // language's facility whose low word is 462.
    return LanguageErrorNumber(hr) == kRemoteServerUnavailable && IsDispatchProxy(object);
}

void Interpreter::Assign(const Expr& target, Var value, bool isSet)
{
    // A member target becomes a property put; isSet chooses the reference form that a Set
    // statement needs.
    if (target.kind == Expr::Member) {
        WORD flags = isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
        Var objectTemp;
        // Me.member = value inside a class writes through the class definition, so private members
        // and fields are reachable.
        if (target.object && target.object->kind == Expr::Me && m_frame->me) {
            ClassMember* member = m_frame->me->def().Find(target.lower);
            if (!member)
                ThrowNamed(kMemberNotSupported, target.name);
            std::vector<ArgValue> args = EvalArgs(target.args);
            ComPtr<IDispatch> hold(m_frame->me);
            CallInstanceMember(*m_frame->me, *member, args, flags, &value, true);
            return;
        }
        IDispatch* object;
        if (!target.object) {
            object = WithObject(target, objectTemp);
        } else {
            object = ObjectOf(*target.object, objectTemp);
        }
        CallObjectMember(object, target.name, target.args, flags, &value);
        return;
    }
    if (target.kind != Expr::Name)
        Throw(kIllegalAssignment);
    // Unresolved names have no storage, so they always fail here; an undefined name succeeds only
    // when Execute added it as a local.
    if ((target.bind == Bind::Undefined || target.bind == Bind::Unresolved) && !Storage(target))
        ThrowNamed(kVariableUndefined, target.name);
    switch (target.bind) {
    case Bind::Undefined:
    case Bind::Local:
    case Bind::Global:
    case Bind::Field: {
        VARIANT* storage = Storage(target);
        // A plain assignment, x = v, stores directly into the variable.
        if (target.args.empty() && !target.hasArgList) {
            Store(*storage, std::move(value));
            return;
        }
        std::vector<ArgValue> args = EvalArgs(target.args);
        // With subscripts, an array variable gets the value stored into the chosen element; an
        // array being stored is checked by CheckNesting first.
        if (storage->vt & VT_ARRAY) {
            if (value.IsArray())
                CheckNesting(value.v);
            VARIANT* element = ArrayElement(*storage, args);
            Store(*element, std::move(value));
            return;
        }
        // With subscripts, an object variable gets its default property set, for example d(k) = v;
        // any other value raises Type mismatch.
        if (storage->vt == VT_DISPATCH && storage->pdispVal) {
            ComPtr<IDispatch> hold(storage->pdispVal);
            InvokeDispatchMember(storage->pdispVal, DISPID_VALUE, target.args,
                                 isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &value);
            return;
        }
        Throw(kTypeMismatch);
    }
    case Bind::MemberOfMe: {
        std::vector<ArgValue> args = EvalArgs(target.args);
        ComPtr<IDispatch> hold(m_frame->me);
        CallInstanceMember(*m_frame->me, *target.member, args, isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                           &value, true);
        return;
    }
    case Bind::GlobalMember: {
        ComPtr<IDispatch> object(NamedItemObject(target.slot));
        CallObjectMember(object.get(), target.name, target.args, isSet ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                         &value);
        return;
    }
    default:
        // Constants, procedures, built-ins and named items cannot be assigned to, and raise
        // Illegal assignment with the name.
        ThrowNamed(kIllegalAssignment, target.name);
    }
}

} // namespace vbs
