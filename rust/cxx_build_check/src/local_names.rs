//! A scan of a C++ source for the names it declares where another file of
//! its translation unit would see them. The build compiles several files of
//! the core as one unit, where they share one unnamed namespace: two
//! file-local helpers of one name would clash or, worse, overload each
//! other. The tests run the scan over the core so that no two files declare
//! one such name.

/// The names a file declares at namespace scope, each with what it stands
/// for, each name once.
pub type LocalNames = Vec<(String, Meaning)>;

fn meaning_of<'a>(names: &'a LocalNames, name: &str) -> Option<&'a Meaning> {
    names
        .iter()
        .find(|(known, _)| known == name)
        .map(|(_, meaning)| meaning)
}

/// What a namespace-scope name of a file stands for. An entity is named by
/// its namespaces and its name, `velmora/parse/Parser`.
#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Meaning {
    /// An entity that the file declares itself: in named namespaces, or
    /// (`None`) where no other file can name it, in an unnamed namespace,
    /// as a macro, or where the scan cannot tell.
    Own(Option<String>),
    /// The entity that a using-declaration brings in.
    Alias(String),
}

/// Whether files with these names may share a unit: no name of one is a
/// name of the other, but where a using-declaration names the same entity
/// as the other file's using-declaration or declaration, which C++ lets a
/// unit repeat. A `using namespace` shares with nothing.
pub fn can_share(a: &LocalNames, b: &LocalNames) -> bool {
    let directive = |names: &LocalNames| meaning_of(names, USING_DIRECTIVE).is_some();
    !directive(a)
        && !directive(b)
        && a.iter()
            .all(|(name, meaning)| match (meaning, meaning_of(b, name)) {
                (_, None) => true,
                (
                    Meaning::Alias(entity),
                    Some(Meaning::Alias(other) | Meaning::Own(Some(other))),
                )
                | (Meaning::Own(Some(entity)), Some(Meaning::Alias(other))) => entity == other,
                _ => false,
            })
}

/// The names that a C++ source declares where a neighbour in its unit would
/// see them: at namespace scope (unnamed namespaces above all), and its
/// macros. The scan errs on the side of too many names (a default template
/// argument counts, say): it may report a clash that is none, never miss one.
pub fn file_local_names(source: &str) -> LocalNames {
    let tokens = cxx_tokens(source);
    let mut names = LocalNames::new();
    // For each open brace, the namespace that it opens (empty for `extern
    // "C"`), or `None` for any other brace.
    let mut braces: Vec<Option<String>> = Vec::new();
    let mut parens = 0usize;
    // Where a `using` at namespace scope starts, until its `;`.
    let mut using_start: Option<usize> = None;
    // Inside a constructor's member initializers, `A::A() : end_(0) {`,
    // which name members, not namespace-scope entities.
    let mut initializers = false;
    for (i, token) in tokens.iter().enumerate() {
        let next = tokens.get(i + 1).map(String::as_str);
        let previous = i.checked_sub(1).map(|p| tokens[p].as_str());
        let at_namespace_scope = braces.iter().all(Option::is_some) && parens == 0;
        match token.as_str() {
            "{" => {
                if matches!(previous, Some(")") | Some("}")) {
                    initializers = false;
                }
                braces.push(namespace_opened(&tokens[..i]));
            }
            ":" if at_namespace_scope && previous == Some(")") && next != Some(":") => {
                initializers = true;
            }
            "}" => {
                braces.pop();
            }
            "(" => parens += 1,
            ")" => parens = parens.saturating_sub(1),
            ";" => {
                initializers &= !at_namespace_scope;
                if let Some(start) = using_start.take() {
                    for (name, meaning) in using_names(&tokens[start + 1..i], &braces) {
                        add_name(&mut names, name, meaning);
                    }
                }
            }
            "#define" => {
                if let Some(name) = next {
                    add_name(&mut names, name.to_string(), Meaning::Own(None));
                }
            }
            "using" if at_namespace_scope => using_start = Some(i),
            _ if using_start.is_some() || initializers => {}
            name if is_identifier(name) && !CXX_KEYWORDS.contains(&name) => {
                // A qualified name (`Cursor::peek`) defines a member, which
                // only one file may; a namespace's name is declared anywhere.
                let named_elsewhere = matches!(previous, Some(":") | Some("namespace"));
                let introduced = previous.map_or(false, |p| INTRODUCERS.contains(&p));
                let declared = next.map_or(false, |n| DECLARATOR_ENDS.contains(&n));
                if at_namespace_scope && !named_elsewhere && (introduced || declared) {
                    let entity = named_namespaces(&braces).map(|path| entity_name(&path, name));
                    add_name(&mut names, name.to_string(), Meaning::Own(entity));
                }
            }
            _ => {}
        }
    }
    names
}

/// Records `name`; a name that a file gives two meanings counts as its own
/// and no other file's.
pub fn add_name(names: &mut LocalNames, name: String, meaning: Meaning) {
    let index = names.iter().position(|(known, _)| *known == name);
    let merged = match (index.map(|i| &names[i].1), &meaning) {
        (None, _) => meaning,
        (Some(known), _) if *known == meaning => meaning,
        // Declaring the entity that the file also brings in.
        (Some(Meaning::Alias(a)), Meaning::Own(Some(b)))
        | (Some(Meaning::Own(Some(b))), Meaning::Alias(a))
            if a == b =>
        {
            Meaning::Own(Some(b.clone()))
        }
        _ => Meaning::Own(None),
    };
    match index {
        Some(i) => names[i].1 = merged,
        None => names.push((name, merged)),
    }
}

/// The names that the tokens of a `using ...;` between `using` and `;`
/// declare, inside `braces`. A `using namespace` or `using enum` brings in
/// names the scan does not know, so it stands for the directive.
fn using_names(body: &[String], braces: &[Option<String>]) -> Vec<(String, Meaning)> {
    let first = body.first().map(String::as_str);
    if matches!(first, Some("namespace") | Some("enum")) {
        return vec![(USING_DIRECTIVE.to_string(), Meaning::Own(None))];
    }
    if body.iter().any(|token| token == "=") {
        // An alias, `using Name = ...;`, declares a name of its own.
        return first
            .filter(|name| is_identifier(name))
            .map(|name| vec![(name.to_string(), Meaning::Own(None))])
            .unwrap_or_default();
    }
    // The namespaces around the declaration, less the unnamed ones
    // innermost, whose names their enclosing namespace sees: `using
    // parse::Parser;` means the same in `velmora` and in its unnamed
    // namespace.
    let mut around: Vec<&str> = braces.iter().flatten().map(String::as_str).collect();
    while around.last() == Some(&ANONYMOUS) {
        around.pop();
    }
    let scope = around.join("/");
    // `using a::B, c::D;` brings in `B` and `D`.
    body.split(|token| token == ",")
        .filter_map(|declarator| {
            let declarator = match declarator.first().map(String::as_str) {
                Some("typename") => &declarator[1..],
                _ => declarator,
            };
            let last_colon = declarator.iter().rposition(|token| token == ":")?;
            let name = declarator[last_colon + 1..].concat();
            // `using ::a::B;` names the same entity wherever it stands.
            let from = if declarator[0] == ":" {
                ""
            } else {
                scope.as_str()
            };
            let entity = entity_name(from, &declarator.concat());
            Some((name, Meaning::Alias(entity)))
        })
        .collect()
}

/// The namespaces of `braces` as one path, `velmora/parse`, when all of
/// them are named.
fn named_namespaces(braces: &[Option<String>]) -> Option<String> {
    let path: Vec<&str> = braces.iter().flatten().map(String::as_str).collect();
    if path.contains(&ANONYMOUS) {
        return None;
    }
    Some(path.join("/"))
}

/// `qualified` (`parse::Parser`) in the namespaces `path` as one name,
/// `velmora/parse/Parser`.
fn entity_name(path: &str, qualified: &str) -> String {
    let parts = path.split('/').chain(qualified.split("::"));
    let parts: Vec<&str> = parts.filter(|part| !part.is_empty()).collect();
    parts.join("/")
}

/// How a brace records an unnamed namespace.
const ANONYMOUS: &str = "(anonymous)";

/// The namespace that a brace after `before` opens: `a/b` for `namespace
/// a::b {`, `ANONYMOUS` for `namespace {`, empty for `extern "C" {` (whose
/// string the tokens leave out); `None` when it opens no namespace.
fn namespace_opened(before: &[String]) -> Option<String> {
    if before.last().map(String::as_str) == Some("extern") {
        return Some(String::new());
    }
    let head = before.iter().rposition(|token| {
        !(token.as_str() == ":" || is_identifier(token) && token.as_str() != "namespace")
    })?;
    if before[head] != "namespace" {
        return None;
    }
    let name = before[head + 1..].concat().replace("::", "/");
    Some(if name.is_empty() {
        ANONYMOUS.to_string()
    } else {
        name
    })
}

/// Keywords after which a declaration's name follows.
const INTRODUCERS: &[&str] = &["struct", "class", "enum", "union"];
/// The name that a `using namespace` stands for: it opens a namespace to
/// every file after it, so a file with one shares its unit with none.
const USING_DIRECTIVE: &str = "using namespace";
/// Tokens that follow the name in a declaration of a function or a variable.
const DECLARATOR_ENDS: &[&str] = &["(", "=", ";", "[", "{", ","];
const CXX_KEYWORDS: &[&str] = &[
    "alignas",
    "auto",
    "bool",
    "char",
    "const",
    "constexpr",
    "decltype",
    "double",
    "float",
    "inline",
    "int",
    "long",
    "namespace",
    "noexcept",
    "operator",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "template",
    "typename",
    "unsigned",
    "void",
];

fn is_identifier(token: &str) -> bool {
    token
        .chars()
        .next()
        .map_or(false, |c| c.is_ascii_alphabetic() || c == '_')
}

/// A C++ source as identifiers, `#define` and single punctuation characters,
/// comments, strings and characters left out.
fn cxx_tokens(source: &str) -> Vec<String> {
    let bytes = source.as_bytes();
    let mut tokens = Vec::new();
    let mut i = 0;
    while i < bytes.len() {
        let rest = &source[i..];
        let c = bytes[i];
        if rest.starts_with("//") {
            i += rest.find('\n').unwrap_or(rest.len());
        } else if rest.starts_with("/*") {
            i += rest.find("*/").map_or(rest.len(), |end| end + 2);
        } else if rest.starts_with("R\"") {
            let open = rest.find('(').unwrap_or(rest.len());
            let close = format!("){}\"", &rest[2..open]);
            i += rest[open..]
                .find(&close)
                .map_or(rest.len(), |end| open + end + close.len());
        } else if c == b'"' || c == b'\'' {
            i += quoted_length(&bytes[i..]);
        } else if rest.starts_with("#define") {
            tokens.push("#define".to_string());
            i += "#define".len();
        } else if c.is_ascii_alphanumeric() || c == b'_' {
            // A number may hold digit separators: `100'000`.
            let number = c.is_ascii_digit();
            let length = rest
                .find(|c: char| !(c.is_ascii_alphanumeric() || c == '_' || number && c == '\''))
                .unwrap_or(rest.len());
            tokens.push(rest[..length].to_string());
            i += length;
        } else {
            if !c.is_ascii_whitespace() {
                tokens.push((c as char).to_string());
            }
            i += rest.chars().next().map_or(1, char::len_utf8);
        }
    }
    tokens
}

/// The length of the string or character literal at the start of `bytes`,
/// its quotes included.
fn quoted_length(bytes: &[u8]) -> usize {
    let quote = bytes[0];
    let mut i = 1;
    while i < bytes.len() && bytes[i] != quote {
        i += if bytes[i] == b'\\' { 2 } else { 1 };
    }
    (i + 1).min(bytes.len())
}
