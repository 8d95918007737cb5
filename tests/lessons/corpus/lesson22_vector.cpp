// 第二十二课：vector 中的对象
#include <iostream>
#include <vector>
using namespace std;

class Item
{
    int id;
public:
    Item(int i) : id(i) { cout << "  构造 Item" << id << endl; }
    // Every copy the vector makes, whether on insertion or when moving old elements into new
    // storage, goes through this constructor, because Item declares no move constructor.
    Item(const Item &o) : id(o.id) { cout << "  拷贝 Item" << id << endl; }
    ~Item() { cout << "  析构 Item" << id << endl; }
};

int main()
{
    vector<Item> v;
    for (int i = 1; i <= 3; i++)
    {
        // Capacity is printed before each push, so a jump between rounds shows a reallocation
        // happened.
        cout << "push_back(Item(" << i << "))，之前容量 " << v.capacity() << endl;
        v.push_back(Item(i));   // 临时对象 Item(i) 被拷贝进 vector，然后被析构
    }
    // 说明：容量不够时，vector 会申请更大的空间，把旧元素拷贝过去，再析构旧元素。
    // 容量每次增长多少、先放新元素还是先搬旧元素，都由标准库的实现决定，
    // 所以不同的编译器（VS、Dev-C++ 等）输出的行数和顺序可能不一样。
    cout << "现在有 " << v.size() << " 个元素，调用 clear()" << endl;
    v.clear();   // 所有元素都被析构，但容量不变
    // 注意：clear 先析构哪个元素，标准也没有规定（有的库从前往后，有的从后往前）
    cout << "clear 之后 size = " << v.size() << "，容量 = " << v.capacity() << endl;
    system("pause");
    return 0;
}
