//! inner
/** block
 doc */ mod m { const A: &str = "it's"; x::y!(a => b); 'lab: loop {} }
