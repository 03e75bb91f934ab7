//! Items at every depth for --check-items; one of them is malformed.
pub(crate) struct Top<const N: usize = { 3 }>([u8; N]);

impl<'a, T> Iterator for Wrapper<'a, T>
where
    T: 'a,
{
    type Item = T;
    fn next(&mut self) -> Option<T> {
        #[derive(Clone)]
        enum InBody {
            A = 1,
        }
        let union = 2;
        union.max(3);
        None
    }
}

mod inner {
    union U {
        a: u8,
    }
    unsafe impl Send for super::Top<{ 1 + 1 }> {}
    fn f() -> impl Fn() {
        || {
            struct InClosure;
        }
    }
    struct Broken {
        a: u8
        b: u8,
    }
}

macro_rules! not_rust_yet {
    ($name:ident) => {
        struct $name;
    };
}
not_rust_yet!(impl struct);
