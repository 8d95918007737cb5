#include <iostream>
#include <utility>
using namespace std;

// 第十课：移动构造函数与 std::move
class Buffer
{
    int *data;
    int size;
public:
    Buffer(int n) : data(new int[n]()), size(n)
    {
        cout << "构造 Buffer，大小 " << size << endl;
    }
    Buffer(const Buffer &b) : data(new int[b.size]), size(b.size)
    {
        for (int i = 0; i < size; i++)
            data[i] = b.data[i];
        cout << "拷贝构造 Buffer，复制了 " << size << " 个元素" << endl;
    }
    Buffer(Buffer &&b) noexcept : data(b.data), size(b.size)
    {
        b.data = nullptr;   // 把资源“拿”过来，原来的对象变成空的
        b.size = 0;
        cout << "移动构造 Buffer，没有复制任何元素" << endl;
    }
    ~Buffer()
    {
        cout << "析构 Buffer，大小 " << size << (data ? "" : "（已被移走）") << endl;
        delete[] data;
    }
};

int main()
{
    Buffer b1(10);
    Buffer b2(b1);              // 拷贝：b2 有自己的一份数据
    Buffer b3(std::move(b1));   // 移动：b1 的内存交给了 b3
    cout << "注意：b1 被移走以后仍然是一个对象，main 结束时仍然会被析构" << endl;
    system("pause");
    return 0;
}
