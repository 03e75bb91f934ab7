impl<T> Wrapper<T> where T: Copy {}
