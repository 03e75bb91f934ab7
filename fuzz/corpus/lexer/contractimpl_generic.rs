impl<T: Clone> Wrapper<T> where T: Copy { #![allow(unused)] unsafe fn f(self: Box<Self>, x: T) {} async fn g(&'a mut self, ...) {} }
